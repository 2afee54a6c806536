#!/usr/bin/python3
"""Launch to first paint of the real window, beside a bare WebKitGTK page.

Launches build/zelk through WebKitWebDriver several times, each with fresh temp folders, and
prints, as medians over the runs:
  - launch to first card painted: from the launch request to the first frame after the first
    `[data-font-card]` element entered the page; the bare page (build/bench/zelk_bare_webview)
    shows one such card, so both sides are timed by the same signal (goal: 1.5x the bare page);
  - launch to first contentful paint, the browser's own figure;
  - the frames of the FRAMES_SECONDS after the first card: the longest gap between two frames,
    the first card's own frame to the next included (goal: none over 100 ms);
  - peak memory: the peak resident sizes (VmHWM) of the app and of each WebKit process it started,
    summed, read once those frames are over (goal: 1.3x the bare page);
and the ratios of each zelk case over the bare page. The cases:
  - zelk, first start: the system font folder is the real one (/usr/share/fonts), indexed at
    start as on a user's first start;
  - zelk, later start: on a copy of the catalog the first start made;
  - zelk, 50000 faces: on the benchmark catalog of bench/face_catalog.h (build/bench/zelk_face_catalog),
    printed beside the catalog's size; --no-faces leaves it out.

    bench/startup_paint.py [--runs N] [--no-faces] [--app PATH] [--bare PATH] [--data DIR]

--data starts every zelk run on a fresh copy of the application-data folder DIR (the folder
that holds zelk.db) instead of the cases above.

Every run has its own application-data, XDG and home folders; today's update check is stored as
done, so nothing leaves the machine. Without a display it re-runs itself under dbus-run-session
and xvfb-run. Pin it to the cores to compare on (taskset -c 6,7 bench/startup_paint.py): both
sides and their WebKit processes inherit them.
"""
import argparse
import datetime
import json
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
APP_FOLDER = "com.zelk.ombrix"
CARD = "[data-font-card]"

# Frames are watched this long after the first card.
FRAMES_SECONDS = 3
FRAME_GAP_GOAL_MS = 100
CARD_GOAL = 1.5
MEMORY_GOAL = 1.3

# Looks for the first card at the start of every frame: the first frame that finds one paints it
# (the browser stamps its first contentful paint in the same frame). From there every frame of
# the next FRAMES_SECONDS is followed, keeping the start of the one after the card's (how long
# painting that first full frame took) and the longest gap between two.
# Installed once per document: by the bare page itself, and by the first poll into the app's page.
WATCH = """
if (!window.__benchCard) {
  const watch = (window.__benchCard = { painted: null, next: null, gap: 0, framesDone: false,
                                        late: !!document.querySelector('%s') });
  const follow = (last) => requestAnimationFrame(() => {
    const now = performance.timeOrigin + performance.now();
    if (watch.next === null) watch.next = now;
    watch.gap = Math.max(watch.gap, now - last);
    if (now - watch.painted < %d) follow(now);
    else watch.framesDone = true;
  });
  const tick = () => {
    if (!document.querySelector('%s')) return requestAnimationFrame(tick);
    watch.painted = performance.timeOrigin + performance.now();
    follow(watch.painted);
  };
  requestAnimationFrame(tick);
}
""" % (CARD, FRAMES_SECONDS * 1000, CARD)

POLL = WATCH + """
const fcp = performance.getEntriesByName('first-contentful-paint')[0];
const w = window.__benchCard;
return { card: w.painted, next: w.next, gap: w.gap, framesDone: w.framesDone, late: w.late,
         fcp: fcp ? performance.timeOrigin + fcp.startTime : null };
"""

BARE_PAGE = ("<!doctype html><html><head><meta charset=utf-8><title>bare</title><script>%s</script></head>"
             "<body><div data-font-card style='width:240px;height:158px;border:1px solid #ccc;"
             "border-radius:12px;padding:14px'><p style='font-size:40px;margin:0'>Aa</p>"
             "<p>Family Regular</p></div></body></html>") % WATCH


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def call(port, method, path, body=None):
    data = json.dumps(body).encode() if body is not None else None
    req = urllib.request.Request(f"http://127.0.0.1:{port}{path}", data=data, method=method,
                                 headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(req, timeout=120) as r:
            return json.loads(r.read())["value"]
    except urllib.error.HTTPError as e:
        return json.loads(e.read())["value"]


def run_processes(marker):
    """Ids of the processes started for one run: they inherit its marker variable."""
    needle = f"ZELK_BENCH_RUN={marker}".encode()
    pids = []
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                if needle in f.read().split(b"\0"):
                    pids.append(int(entry))
        except (OSError, ValueError):
            pass
    return pids


def peak_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def end_run(marker):
    """A run ends only when every process it started has gone: a second start would hand over
    to an app still running."""
    for sig in (None, signal.SIGTERM, signal.SIGKILL):
        for pid in run_processes(marker) if sig else []:
            try:
                os.kill(pid, sig)
            except OSError:
                pass
        for _ in range(100):
            if not run_processes(marker):
                return
            time.sleep(0.05)


def seed_update_check(cli, data_dir):
    """Today's update check counts as done, so the app asks no server."""
    today = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d")
    subprocess.run([cli, "--data-dir", data_dir, "invoke", "set_setting",
                    json.dumps({"input": {"key": "update-checked-at", "value": today}})],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def run_env(home, windir=None, system_fonts=False):
    """The environment of one run: every folder the app writes lies below `home`, and
    ZELK_BENCH_RUN marks the run's processes. With `system_fonts` the system font folder is the
    real one (/usr/share/fonts), else `windir`'s Fonts folder."""
    env = dict(os.environ, ZELK_BENCH_RUN=home)
    for var in ("APPDATA", "LOCALAPPDATA", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"):
        env[var] = os.path.join(home, var.lower())
    env["HOME"] = os.path.join(home, "home")
    if system_fonts:
        env.pop("WINDIR", None)
    else:
        env["WINDIR"] = windir or os.path.join(home, "windows")
    return env


def start_driver(env):
    """WebKitWebDriver on a free port, once it answers: (process, port)."""
    port = free_port()
    driver = subprocess.Popen(["WebKitWebDriver", f"--port={port}"], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(200):
        try:
            call(port, "GET", "/status")
            break
        except OSError:
            time.sleep(0.05)
    return driver, port


def open_session(port, app, args=(), **capabilities):
    caps = {"capabilities": {"alwaysMatch": {**capabilities, "webkitgtk:browserOptions": {
        "binary": app, "args": ["--automation", *args]}}}}
    return call(port, "POST", "/session", caps)["sessionId"]


def quit_app(port, session):
    """The app quits as a user would have it quit; a session's end only closes its window."""
    script = "setTimeout(() => window.__ZELK__?.invoke('plugin:process|exit'), 0); return null;"
    call(port, "POST", f"/session/{session}/execute/sync", {"script": script, "args": []})


def one_run(app, data=None, keep=None, windir=None, cli=None, args=(), card=True, system_fonts=False):
    """One launch: {"card", "next", "fcp"} in milliseconds from the launch request, "gap" (the
    longest frame gap after the card), "peak_mib", "late" (the card was there before the watch
    began). `data` is copied in as the application-data folder; `windir` holds the system font
    folder (Fonts), or with `system_fonts` the real one is; `keep` receives the run's
    application-data folder; without `card` the run waits for the first contentful paint alone."""
    home = tempfile.mkdtemp(prefix="zelk-bench-")
    env = run_env(home, windir, system_fonts)
    if not system_fonts:
        os.makedirs(os.path.join(env["WINDIR"], "Fonts"), exist_ok=True)
    data_dir = os.path.join(env["APPDATA"], APP_FOLDER)
    if data:
        shutil.copytree(data, data_dir)
    if cli:
        seed_update_check(cli, data_dir)
    driver, port = start_driver(env)
    try:
        started = time.time() * 1000.0
        session = open_session(port, app, args)
        def painted(seen):
            return isinstance(seen, dict) and seen.get("fcp") and (seen.get("framesDone") or not card)

        seen = None
        deadline = time.monotonic() + 300
        while time.monotonic() < deadline:
            seen = call(port, "POST", f"/session/{session}/execute/sync", {"script": POLL, "args": []})
            if painted(seen):
                break
            time.sleep(0.01)
        if not painted(seen):
            raise RuntimeError(f"the page never painted{' a card' if card else ''}: {seen!r}")
        if not card:
            time.sleep(FRAMES_SECONDS)
        peak = sum(peak_kib(pid) for pid in run_processes(home) if pid != driver.pid) / 1024.0
        quit_app(port, session)
        try:
            call(port, "DELETE", f"/session/{session}")
        except OSError:
            pass
        return {"card": seen["card"] - started if card else None, "next": seen["next"] - started if card else None,
                "fcp": seen["fcp"] - started, "gap": seen["gap"] if card else None, "peak_mib": peak,
                "late": bool(seen.get("late"))}
    finally:
        driver.terminate()
        driver.wait()
        end_run(home)
        if keep and not os.path.exists(keep):
            shutil.copytree(data_dir, keep)
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = window_bench_options(__doc__, runs=5)
    parser.add_argument("--no-faces", action="store_true", help="leave out the 50000-face catalog")
    parser.add_argument("--bare", default=os.path.join(ROOT, "build", "bench", "zelk_bare_webview"))
    parser.add_argument("--faces-tool", default=os.path.join(ROOT, "build", "bench", "zelk_face_catalog"))
    parser.add_argument("--data", help="application-data folder zelk starts on (copied for each run)")
    args = parser.parse_args()
    run_with_display("startup_paint", measure, args)


def make_face_catalog(tool, work):
    """The 50,000-face catalog as an application-data folder whose one source is an empty folder."""
    data = os.path.join(work, "faces")
    source = os.path.join(work, "faces-source")
    os.makedirs(source)
    subprocess.run([tool, data, source], check=True, stdout=subprocess.DEVNULL)
    faces = subprocess.run(["sqlite3", os.path.join(data, "zelk.db"), "SELECT COUNT(*) FROM fonts"],
                           check=True, capture_output=True, text=True).stdout.strip()
    return data, f"{faces} faces, zelk.db {os.path.getsize(os.path.join(data, 'zelk.db')) / 2**20:.1f} MiB"


def load_average():
    return " ".join(f"{x:.1f}" for x in os.getloadavg()) + f" on {os.cpu_count()} cores"


def measure(args):
    work = tempfile.mkdtemp(prefix="zelk-paint-")
    kept = os.path.join(work, "catalog")
    page = os.path.join(work, "bare.html")
    with open(page, "w") as f:
        f.write(BARE_PAGE)
    zelk = dict(binary=args.app, cli=args.cli, system_fonts=True)
    if args.data:
        cases = [("zelk", dict(zelk, data=args.data))]
    else:
        cases = [("zelk, first start", dict(zelk, keep=kept)),
                 ("zelk, later start", dict(zelk, data=kept))]
        if not args.no_faces:
            faces, size = make_face_catalog(args.faces_tool, work)
            cases.append(("zelk, 50000 faces", dict(zelk, data=faces)))
            print(f"benchmark catalog: {size}", flush=True)
    cases.append(("bare WebKitGTK page", dict(binary=args.bare, args=("--page", page))))
    print(f"load average at the start {load_average()}", flush=True)
    runs = {name: [] for name, _ in cases}
    try:
        # Round by round, so a machine that gets busier or quieter meets every case alike.
        for _ in range(args.runs):
            for name, case in cases:
                case = dict(case)
                runs[name].append(one_run(case.pop("binary"), **case))
        system_faces = os.path.join(kept, "zelk.db")
        if os.path.exists(system_faces):
            count = subprocess.run(["sqlite3", system_faces, "SELECT COUNT(*) FROM fonts"],
                                   capture_output=True, text=True).stdout.strip()
            print(f"system font folder: {count} faces indexed at the first start", flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    medians = {}
    for name, results in runs.items():
        card = [r["card"] for r in results]
        gaps = [r["gap"] for r in results]
        m = medians[name] = {k: statistics.median(r[k] for r in results) for k in ("card", "next", "fcp", "gap", "peak_mib")}
        late = sum(r["late"] for r in results)
        print(f"{name}: over {len(results)} runs, launch to first card painted median {m['card']:.0f} ms"
              f" (min {min(card):.0f}, max {max(card):.0f}; the next frame starts at {m['next']:.0f} ms),"
              f" to first contentful paint {m['fcp']:.0f} ms, longest frame gap in the {FRAMES_SECONDS} s after"
              f" the card median {m['gap']:.0f} ms (max {max(gaps):.0f}; goal {FRAME_GAP_GOAL_MS} ms),"
              f" peak memory {m['peak_mib']:.0f} MiB"
              + (f"; in {late} runs the card was there before the watch began" if late else ""), flush=True)
    bare = medians.pop("bare WebKitGTK page")
    for name, m in medians.items():
        print(f"ratio {name} / bare page: first card {m['card'] / bare['card']:.2f}x (goal {CARD_GOAL:.2f}x), "
              f"first contentful paint {m['fcp'] / bare['fcp']:.2f}x, "
              f"peak memory {m['peak_mib'] / bare['peak_mib']:.2f}x (goal {MEMORY_GOAL:.2f}x)")
    print(f"load average at the end {load_average()}", flush=True)


def window_bench_options(doc, runs=None):
    """The options every window benchmark takes: the app and zelk-cli to run and, given a default,
    how many rounds."""
    parser = argparse.ArgumentParser(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter)
    if runs is not None:
        parser.add_argument("--runs", type=int, default=runs)
    parser.add_argument("--app", default=os.path.join(ROOT, "build", "zelk"))
    parser.add_argument("--cli", default=os.path.join(ROOT, "build", "zelk-cli"))
    return parser


def run_with_display(name, measure, args):
    """Runs `measure(args)` where a window can open; a failure is printed, since the wrapper
    hides stderr, where the session noise goes."""
    rerun_with_display()
    try:
        measure(args)
    except Exception as e:
        print(f"{name}: {e}")
        sys.exit(1)


def rerun_with_display():
    """Without a display, runs this script again under a private X server and session bus."""
    if os.environ.get("DISPLAY") or os.environ.get("ZELK_BENCH_WRAPPED"):
        return
    env = dict(os.environ, ZELK_BENCH_WRAPPED="1")
    cmd = ["dbus-run-session", "--", "xvfb-run", "-a", "-s", "-screen 0 1600x1000x24", sys.executable,
           os.path.abspath(sys.argv[0])] + sys.argv[1:]
    sys.exit(subprocess.call(cmd, env=env, stderr=subprocess.DEVNULL))


if __name__ == "__main__":
    main()
