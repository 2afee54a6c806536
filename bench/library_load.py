#!/usr/bin/python3
"""The Library's first load of the 50,000-face catalog in the real window.

Starts build/zelk on the benchmark catalog of bench/face_catalog.h, its rows pointed at the real
font files under /usr/share/fonts (taken in turn, sizes as on disk) so that cards draw real fonts,
through WebKitWebDriver. It prints the first load (the app's first start: cold page and font
caches) on its own, then loads the page again RUNS times and prints the medians, from the
navigation's start:
  - first card: the first frame that shows a `[data-font-card]`;
  - whole catalog: the first frame whose count reads 50,000 fonts;
  - idle: the first frame after which no frame came more than 50 ms after the one before it,
    over the next second;
  - longest freeze: the longest time between two frames until idle, and the time spent in
    frames longer than 50 ms (the page could not answer the user then).
Once its watch is in, the loading page is left alone until it has settled: scripts the driver
runs in it would take turns with the page's own work and disturb the frames measured.
Then, on the same page, where one `list_fonts` with limit 50000 spends its time:
  - native: zelk-cli answering it, less zelk-cli answering limit 1 (query and serialisation);
  - delivery: the bridge's call from request to reply, less native and JSON.parse;
  - JSON.parse of the reply's text, and its size;
  - the longest freeze of the page during that call alone.

    bench/library_load.py [--runs N] [--app PATH] [--cli PATH] [--faces-tool PATH]
"""
import json
import os
import shutil
import statistics
import sqlite3
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "bench"))
import startup_paint as sp  # noqa: E402

GAP_MS = 50
QUIET_MS = 1000

# Stamps every frame of this document, with the first one showing a card and the first one
# showing the whole catalog.
WATCH = """
if (!window.__benchLoad) {
  const w = (window.__benchLoad = { frames: [], card: null, full: null, late: !!document.querySelector('[data-font-card]') });
  const tick = (t) => {
    w.frames.push(t);
    if (w.card === null && document.querySelector('[data-font-card]')) w.card = t;
    const count = document.querySelector('[data-library-count]')?.textContent ?? '';
    if (w.full === null && !count.includes('+') && count.replace(/\\D/g, '') === '50000') w.full = t;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}
const w = window.__benchLoad;
return { origin: performance.timeOrigin, app: location.protocol === 'zelk:', card: w.card, full: w.full, late: w.late,
         last: w.frames.length ? w.frames[w.frames.length - 1] : null };
"""

FRAMES = "return window.__benchLoad.frames;"

# One list_fonts through the bridge, its parse alone, and the page's longest frame gap meanwhile.
ONE_CALL = """
const done = arguments[arguments.length - 1];
const gaps = [];
let last = null, running = true;
const tick = (t) => { if (last !== null) gaps.push(t - last); last = t; if (running) requestAnimationFrame(tick); };
requestAnimationFrame(tick);
(async () => {
  try {
    await new Promise((r) => setTimeout(r, 300));
    const t0 = performance.now();
    const fonts = await window.__ZELK__.invoke('list_fonts', { limit: 50000 });
    const t1 = performance.now();
    await new Promise((r) => setTimeout(r, 300));
    running = false;
    const text = JSON.stringify(fonts);
    const t2 = performance.now();
    JSON.parse(text);
    const t3 = performance.now();
    done({ call: t1 - t0, parse: t3 - t2, bytes: text.length, count: fonts.length, freeze: Math.max(0, ...gaps) });
  } catch (e) {
    done({ error: String(e) });
  }
})();
"""


def point_at_real_files(data_dir, corpus="/usr/share/fonts"):
    """Every row's path becomes a real font file of the corpus, in turn; returns how many files."""
    files = []
    for folder, _, names in os.walk(corpus):
        for name in sorted(names):
            path = os.path.join(folder, name)
            if name.lower().endswith((".ttf", ".otf")) and os.path.isfile(path) and not os.path.islink(path):
                files.append((path, os.path.getsize(path)))
    if not files:
        raise RuntimeError(f"no font files under {corpus}")
    db = sqlite3.connect(os.path.join(data_dir, "zelk.db"))
    try:
        rows = [r[0] for r in db.execute("SELECT rowid FROM fonts ORDER BY rowid")]
        db.executemany("UPDATE fonts SET path = ?, file_size = ? WHERE rowid = ?",
                       [(*files[i % len(files)], rowid) for i, rowid in enumerate(rows)])
        db.commit()
    finally:
        db.close()
    return len(files)


def cli_seconds(cli, data_dir, limit, runs=3):
    best = []
    for _ in range(runs):
        start = time.monotonic()
        subprocess.run([cli, "--data-dir", data_dir, "invoke", "list_fonts", json.dumps({"limit": limit})],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        best.append(time.monotonic() - start)
    return statistics.median(best) * 1000.0


def idle_after(frames, start):
    """The first frame at or after `start` followed by QUIET_MS of frames none more than GAP_MS apart."""
    for i, t in enumerate(frames):
        if t < start:
            continue
        rest = frames[i:]
        window = [b - a for a, b in zip(rest, rest[1:]) if a < t + QUIET_MS]
        if rest[-1] >= t + QUIET_MS and all(g <= GAP_MS for g in window):
            return t
    return None


# Resolves once the whole catalog has shown and QUIET_MS more of frames have passed: one wait,
# where polling the page through the driver every few milliseconds would run scripts in it
# while it loads and disturb the frames being measured.
SETTLED = """
const done = arguments[arguments.length - 1];
const w = window.__benchLoad;
if (!w) return done(null);
const check = () => {
  const last = w.frames.length ? w.frames[w.frames.length - 1] : null;
  if (w.full !== null && last - w.full > QUIET) done(w.frames);
  else setTimeout(check, 250);
};
check();
""".replace("QUIET", str(QUIET_MS + 200))


def one_load(port, session, started):
    """Loads the page again and follows it to idle; times in ms from the navigation's start."""
    sp.call(port, "POST", f"/session/{session}/url", {"url": "zelk://localhost/"})
    deadline = time.monotonic() + 300
    seen = None
    # The watch goes in as soon as the new document answers, then the page is left alone.
    frames = None
    while frames is None:
        if time.monotonic() > deadline:
            raise RuntimeError(f"the page never loaded: {seen!r}")
        seen = sp.call(port, "POST", f"/session/{session}/execute/sync", {"script": WATCH, "args": []})
        if isinstance(seen, dict) and seen.get("app") and seen.get("origin", 0) > started:
            frames = sp.call(port, "POST", f"/session/{session}/execute/async", {"script": SETTLED, "args": []})
        else:
            time.sleep(0.02)
    seen = sp.call(port, "POST", f"/session/{session}/execute/sync", {"script": WATCH, "args": []})
    idle = idle_after(frames, seen["full"])
    while idle is None:
        if time.monotonic() > deadline:
            raise RuntimeError(f"the page showed the whole catalog but never settled: {seen!r}")
        time.sleep(0.5)
        frames = sp.call(port, "POST", f"/session/{session}/execute/sync", {"script": FRAMES, "args": []})
        idle = idle_after(frames, seen["full"])
    until = [b - a for a, b in zip(frames, frames[1:]) if b <= idle]
    return {"card": seen["card"], "full": seen["full"], "idle": idle, "late": seen["late"],
            "freeze": max(until, default=0.0), "blocked": sum(g for g in until if g > GAP_MS)}


def measure(args):
    work = tempfile.mkdtemp(prefix="zelk-load-")
    try:
        faces, size = sp.make_face_catalog(args.faces_tool, work)
        real = point_at_real_files(faces)
        print(f"benchmark catalog: {size}, rows on {real} real font files; load average {sp.load_average()}",
              flush=True)
        native = cli_seconds(args.cli, faces, 50000) - cli_seconds(args.cli, faces, 1)
        home = tempfile.mkdtemp(prefix="zelk-bench-")
        env = sp.run_env(home)
        os.makedirs(os.path.join(env["WINDIR"], "Fonts"))
        data_dir = os.path.join(env["APPDATA"], sp.APP_FOLDER)
        shutil.copytree(faces, data_dir)
        sp.seed_update_check(args.cli, data_dir)
        driver, port = sp.start_driver(env)
        try:
            session = sp.open_session(port, args.app, pageLoadStrategy="none")
            sp.call(port, "POST", f"/session/{session}/timeouts", {"script": 300_000})
            # The first start: what a user waits for the first time; it also warms the caches.
            first = one_load(port, session, 0)
            loads = []
            for _ in range(args.runs):
                loads.append(one_load(port, session, time.time() * 1000.0))
            calls = [sp.call(port, "POST", f"/session/{session}/execute/async", {"script": ONE_CALL, "args": []})
                     for _ in range(args.runs)]
            if any("call" not in c for c in calls):
                raise RuntimeError(f"list_fonts through the bridge failed: {calls!r}")
            sp.quit_app(port, session)
        finally:
            driver.terminate()
            driver.wait()
            sp.end_run(home)
            shutil.rmtree(home, ignore_errors=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    def med(rows, key):
        return statistics.median(r[key] for r in rows)

    print("first load on 50,000 faces (the app's first start), from the navigation's start:")
    print(f"  first card {first['card']:7.0f} ms   whole catalog shown {first['full']:7.0f} ms   idle {first['idle']:7.0f} ms")
    print(f"  longest freeze {first['freeze']:7.0f} ms   time in frames over {GAP_MS} ms {first['blocked']:7.0f} ms")
    late = sum(r["late"] for r in loads)
    print(f"later page loads on 50,000 faces, medians of {len(loads)} loads, from the navigation's start:")
    print(f"  first card {med(loads, 'card'):7.0f} ms" + (f"   ({late} loads had a card before the watch began)" if late else ""))
    print(f"  whole catalog shown {med(loads, 'full'):7.0f} ms")
    print(f"  idle {med(loads, 'idle'):7.0f} ms")
    print(f"  longest freeze {med(loads, 'freeze'):7.0f} ms   time in frames over {GAP_MS} ms {med(loads, 'blocked'):7.0f} ms")
    c = calls[0]
    call, parse = med(calls, "call"), med(calls, "parse")
    print(f"one list_fonts limit 50000 ({c['count']} records, reply {c['bytes'] / 1e6:.1f} million characters), medians of {len(calls)}:")
    print(f"  native query and serialisation {native:7.0f} ms (zelk-cli, limit 50000 less limit 1)")
    print(f"  bridge delivery {call - native - parse:7.0f} ms (call {call:.0f} ms less native and parse)")
    print(f"  JSON.parse {parse:7.0f} ms")
    print(f"  longest freeze of the page during the call {med(calls, 'freeze'):7.0f} ms")
    print(f"load average at the end {sp.load_average()}", flush=True)


def main():
    parser = sp.window_bench_options(__doc__, runs=5)
    parser.add_argument("--faces-tool", default=os.path.join(ROOT, "build", "bench", "zelk_face_catalog"))
    args = parser.parse_args()
    sp.run_with_display("library_load", measure, args)


if __name__ == "__main__":
    main()
