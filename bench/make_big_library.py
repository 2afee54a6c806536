#!/usr/bin/python3
"""Builds a big font library for the benchmarks from the installed system fonts.

Takes the smallest single-face TrueType and OpenType files under /usr/share/fonts and writes
COPIES copies of each into OUT/NNN/, each copy with its own checksum adjustment in `head`, so
every file has other bytes and its own font id while names and vendor stay those of the
original (each font then forms one near-duplicate group).

    bench/make_big_library.py OUT [--fonts 200] [--copies 250] [--corpus /usr/share/fonts]

OUT must be empty or missing. The default makes 50,000 files (about 2.3 GB with Debian's
fonts); put it under /tmp, never in the repository.
"""
import argparse
import os
import struct
import sys


def head_adjustment_offset(data):
    """Offset of head.checksumAdjustment in a single-face sfnt, or None."""
    if len(data) < 12 or data[:4] not in (b"\x00\x01\x00\x00", b"OTTO", b"true"):
        return None
    (num_tables,) = struct.unpack_from(">H", data, 4)
    for i in range(num_tables):
        record = 12 + 16 * i
        if record + 16 > len(data):
            return None
        tag, _, offset, length = struct.unpack_from(">4sIII", data, record)
        if tag == b"head":
            return offset + 8 if length >= 12 and offset + 12 <= len(data) else None
    return None


def source_fonts(corpus, count):
    candidates = []
    for folder, _, names in os.walk(corpus):
        for name in names:
            if os.path.splitext(name)[1].lower() not in (".ttf", ".otf"):
                continue
            path = os.path.join(folder, name)
            if os.path.isfile(path) and not os.path.islink(path):
                candidates.append((os.path.getsize(path), path))
    fonts = []
    for _, path in sorted(candidates):
        with open(path, "rb") as f:
            data = f.read()
        offset = head_adjustment_offset(data)
        if offset is not None:
            fonts.append((os.path.basename(path), data, offset))
        if len(fonts) == count:
            break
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
    fonts = source_fonts(args.corpus, args.fonts)
    if len(fonts) < args.fonts:
        sys.exit(f"only {len(fonts)} usable font files under {args.corpus}, {args.fonts} wanted")
    names = [name for name, _, _ in fonts]
    if len(set(names)) != len(names):
        sys.exit("two source fonts share a file name")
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
