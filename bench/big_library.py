#!/usr/bin/python3
"""A big library end to end, each step beside a peer measured in the same run.

    bench/make_big_library.py /tmp/zelk-big        # once: 50,000 fonts at the installed fonts' mean size
    bench/big_library.py /tmp/zelk-big [--runs 3] [--paint-runs 5] [--no-paint]

Prints, as ratios of our wall time over the peer's (medians over the runs):
  - scan: `add_source` through zelk-cli into a fresh catalog, against fc-scan over the same files
    run as 8 parallel processes (xargs -P8); with our peak memory;
  - list: `list_fonts` with limit 50000, against the sqlite3 shell dumping the same rows as JSON;
    with our peak memory;
  - duplicates: `find_duplicates`, against the sqlite3 shell giving the same rows with one query;
  - start-up: start to first paint of the window on the scanned catalog, against a catalog whose
    one source folder is empty (bench/startup_paint.py).
Every output goes to /dev/null; the files are read once first, so all tools read from memory.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "bench"))
import startup_paint  # noqa: E402

LIST_ORDER = "ORDER BY family_name COLLATE NOCASE, subfamily_name COLLATE NOCASE"
DUPLICATE_ROWS = """
WITH near AS (SELECT LOWER(TRIM(family_name)) AS nf, LOWER(TRIM(subfamily_name)) AS ns,
                     COALESCE(LOWER(TRIM(vendor_id)),'') AS nv
              FROM fonts GROUP BY nf, ns, nv HAVING COUNT(DISTINCT sha256) > 1)
SELECT 'exact' AS kind, sha256 AS key, fonts.* FROM fonts
WHERE sha256 IN (SELECT sha256 FROM fonts GROUP BY sha256 HAVING COUNT(*) > 1)
UNION ALL
SELECT 'near', near.nf || '/' || near.ns, fonts.* FROM fonts JOIN near
ON LOWER(TRIM(fonts.family_name)) = near.nf AND LOWER(TRIM(fonts.subfamily_name)) = near.ns
AND COALESCE(LOWER(TRIM(fonts.vendor_id)),'') = near.nv;
"""


def timed(argv, stdin=None, stdout=subprocess.DEVNULL):
    """Wall seconds and peak resident MiB of one command; fails loudly on a non-zero exit."""
    with tempfile.TemporaryFile() as err:
        start = time.monotonic()
        proc = subprocess.Popen(argv, stdin=stdin, stdout=stdout, stderr=err)
        _, status, usage = os.wait4(proc.pid, 0)
        seconds = time.monotonic() - start
        if os.waitstatus_to_exitcode(status) != 0:
            err.seek(0)
            sys.exit(f"{argv[0]} failed: {err.read().decode(errors='replace')[-2000:]}")
    return seconds, usage.ru_maxrss / 1024.0


def font_files(library):
    out = []
    for folder, _, names in os.walk(library):
        out += [os.path.join(folder, n) for n in names]
    return sorted(out)


def load_average():
    return " ".join(f"{x:.1f}" for x in os.getloadavg()) + f" on {os.cpu_count()} cores"


def warm(files):
    for path in files:
        with open(path, "rb") as f:
            while f.read(1 << 20):
                pass


def report(name, ours, peer, peer_name, goal, peak=None):
    ours_s, peer_s = statistics.median(ours), statistics.median(peer)
    line = (f"{name:<11} ours {ours_s:7.2f} s   {peer_name} {peer_s:7.2f} s   ratio {ours_s / peer_s:5.2f}x"
            f" (goal <= {goal}x)")
    if peak is not None:
        line += f"   our peak {max(peak):6.0f} MiB"
    print(line, flush=True)


def bench_scan(cli, library, files, runs, keep):
    list_file = os.path.join(keep, "files.txt")
    with open(list_file, "w") as f:
        f.write("".join(p + "\n" for p in files))
    ours, peer, peak = [], [], []
    for run in range(runs):
        data = os.path.join(keep, "data") if run == runs - 1 else tempfile.mkdtemp(prefix="zelk-scan-")
        seconds, mib = timed([cli, "--data-dir", data, "invoke", "add_source",
                              f'{{"path": "{library}", "recursive": true}}'])
        ours.append(seconds)
        peak.append(mib)
        if data != os.path.join(keep, "data"):
            shutil.rmtree(data)
        with open(list_file) as names:
            seconds, _ = timed(["xargs", "-P8", "-n", "1000", "fc-scan", "--format", "%{index}\n"], stdin=names)
        peer.append(seconds)
    report("scan", ours, peer, "fc-scan -P8", 2.0, peak)
    return os.path.join(keep, "data")


def bench_list(cli, data, runs):
    db = os.path.join(data, "zelk.db")
    ours, peer, peak = [], [], []
    for _ in range(runs):
        seconds, mib = timed([cli, "--data-dir", data, "invoke", "list_fonts", '{"limit": 50000}'])
        ours.append(seconds)
        peak.append(mib)
        peer.append(timed(["sqlite3", "-json", db, f"SELECT * FROM fonts {LIST_ORDER} LIMIT 50000"])[0])
    report("list", ours, peer, "sqlite3 -json", 1.2, peak)


def bench_duplicates(cli, data, runs):
    db = os.path.join(data, "zelk.db")
    ours, peer = [], []
    for _ in range(runs):
        ours.append(timed([cli, "--data-dir", data, "invoke", "find_duplicates", "{}"])[0])
        peer.append(timed(["sqlite3", "-json", db, DUPLICATE_ROWS])[0])
    report("duplicates", ours, peer, "one query", 1.5)


def bench_paint(app, cli, data, runs, keep):
    empty = os.path.join(keep, "empty")
    os.makedirs(os.path.join(empty, "fonts"))
    timed([cli, "--data-dir", os.path.join(empty, "data"), "invoke", "add_source",
           f'{{"path": "{os.path.join(empty, "fonts")}", "recursive": true}}'])
    big, small = [], []
    for _ in range(runs):
        big.append(startup_paint.one_run(app, data, cli=cli, card=False)["fcp"] / 1000.0)
        small.append(startup_paint.one_run(app, os.path.join(empty, "data"), cli=cli, card=False)["fcp"] / 1000.0)
    report("first paint", big, small, "empty catalog", 1.2)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("library", help="folder made by bench/make_big_library.py")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--paint-runs", type=int, default=5)
    parser.add_argument("--no-paint", action="store_true")
    parser.add_argument("--cli", default=os.path.join(ROOT, "build", "zelk-cli"))
    parser.add_argument("--app", default=os.path.join(ROOT, "build", "zelk"))
    args = parser.parse_args()
    library = os.path.abspath(args.library)
    if not args.no_paint:
        startup_paint.rerun_with_display()

    files = font_files(library)
    if not files:
        sys.exit(f"no files in {library}; make them with bench/make_big_library.py")
    print(f"{len(files)} files in {library}; load average {load_average()}", flush=True)
    warm(files)
    keep = tempfile.mkdtemp(prefix="zelk-big-bench-")
    try:
        data = bench_scan(args.cli, library, files, args.runs, keep)
        bench_list(args.cli, data, args.runs)
        bench_duplicates(args.cli, data, args.runs)
        if not args.no_paint:
            bench_paint(args.app, args.cli, data, args.paint_runs, keep)
    finally:
        shutil.rmtree(keep, ignore_errors=True)
    # Both sides of each ratio ran under the same load, but a busy machine stretches them unevenly.
    print(f"load average at the end {load_average()}", flush=True)


if __name__ == "__main__":
    main()
