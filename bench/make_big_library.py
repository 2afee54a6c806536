#!/usr/bin/python3
"""Builds a big font library for the benchmarks from the installed system fonts.

Takes FONTS font files (collections included) under /usr/share/fonts, spread evenly over the
sorted file sizes so that their mean size is that of the installed fonts (hashing and reading
then cost what they cost on a real library), and writes COPIES copies of each into OUT/NNN/,
each copy with its own checksum adjustment in the first face's `head`, so every file has other
bytes and its own font id while names and vendor stay those of the original (each font then
forms one near-duplicate group). It prints the mean size of the sample beside the corpus's.

    bench/make_big_library.py OUT [--fonts 200] [--copies 250] [--corpus /usr/share/fonts]

OUT must be empty or missing. The default makes 50,000 files, as large as the corpus's mean
file times 50,000 (about 25 GB with 500 KB fonts); it refuses when the disk has less room.
Put it under /tmp, never in the repository.
"""
import argparse
import os
import shutil
import struct
import sys


FONT_EXTENSIONS = (".ttf", ".otf", ".ttc", ".otc")


def head_adjustment_offset(data):
    """Offset of head.checksumAdjustment of the (first) face of an sfnt or collection, or None."""
    start = 0
    if data[:4] == b"ttcf" and len(data) >= 16:
        (start,) = struct.unpack_from(">I", data, 12)
    if len(data) < start + 12 or data[start:start + 4] not in (b"\x00\x01\x00\x00", b"OTTO", b"true"):
        return None
    (num_tables,) = struct.unpack_from(">H", data, start + 4)
    for i in range(num_tables):
        record = start + 12 + 16 * i
        if record + 16 > len(data):
            return None
        tag, _, offset, length = struct.unpack_from(">4sIII", data, record)
        if tag == b"head":
            return offset + 8 if length >= 12 and offset + 12 <= len(data) else None
    return None


def corpus_files(corpus):
    """(size, path) of every regular font file, smallest first."""
    found = []
    for folder, _, names in os.walk(corpus):
        for name in names:
            if os.path.splitext(name)[1].lower() not in FONT_EXTENSIONS:
                continue
            path = os.path.join(folder, name)
            if os.path.isfile(path) and not os.path.islink(path):
                found.append((os.path.getsize(path), path))
    return sorted(found)


def source_fonts(candidates, count):
    """COUNT fonts at evenly spaced quantiles of the sizes (a file may serve twice when the
    corpus has fewer), each under a unique name."""
    usable = []
    for _, path in candidates:
        with open(path, "rb") as f:
            data = f.read()
        offset = head_adjustment_offset(data)
        if offset is not None:
            usable.append((os.path.basename(path), data, offset))
    if not usable:
        return []
    fonts = []
    for i in range(count):
        name, data, offset = usable[min(len(usable) - 1, int((i + 0.5) * len(usable) / count))]
        fonts.append((f"{i:03}-{name}", data, offset))
    return fonts


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out")
    parser.add_argument("--fonts", type=int, default=200)
    parser.add_argument("--copies", type=int, default=250)
    parser.add_argument("--corpus", default="/usr/share/fonts")
    args = parser.parse_args()
    if os.path.exists(args.out) and os.listdir(args.out):
        sys.exit(f"{args.out} is not empty")
    candidates = corpus_files(args.corpus)
    fonts = source_fonts(candidates, args.fonts)
    if not fonts:
        sys.exit(f"no usable font files under {args.corpus}")
    corpus_mean = sum(size for size, _ in candidates) / len(candidates)
    sample_mean = sum(len(data) for _, data, _ in fonts) / len(fonts)
    print(f"mean file size: sample {sample_mean / 1024:.0f} KiB, {args.corpus} {corpus_mean / 1024:.0f} KiB"
          f" ({len(candidates)} files)")
    needed = sample_mean * len(fonts) * args.copies
    os.makedirs(args.out, exist_ok=True)
    free = shutil.disk_usage(args.out).free
    if needed > free * 0.9:
        sys.exit(f"{args.out}: {needed / 2**30:.1f} GiB needed, {free / 2**30:.1f} GiB free; lower --copies")
    total = 0
    for copy in range(args.copies):
        folder = os.path.join(args.out, f"{copy:03}")
        os.makedirs(folder)
        for name, data, offset in fonts:
            (adjustment,) = struct.unpack_from(">I", data, offset)
            copy_bytes = bytearray(data)
            struct.pack_into(">I", copy_bytes, offset, (adjustment + copy + 1) & 0xFFFFFFFF)
            with open(os.path.join(folder, name), "wb") as f:
                f.write(copy_bytes)
            total += len(copy_bytes)
    print(f"{args.fonts * args.copies} files, {total / 2**20:.0f} MiB in {args.out}")


if __name__ == "__main__":
    main()
