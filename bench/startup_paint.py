#!/usr/bin/python3
"""Start to first paint of the real window.

Launches build/zelk through WebKitWebDriver several times, each with fresh temp folders, and
prints the time from the launch request to the page's first contentful paint; then the same for
a bare WebKitGTK window with a tiny page (build/bench/zelk_bare_webview), and the ratios.

    bench/startup_paint.py [--runs N] [--app PATH] [--bare PATH] [--data DIR]

--data starts every zelk run on a fresh copy of the application-data folder DIR (the folder
that holds zelk.db), so start-up can be timed with a big catalog. Without it zelk is timed twice:
as a first start, indexing the system fonts before the window shows, and as a later start, on a
copy of the catalog the first start made.

Without a display it re-runs itself under dbus-run-session and xvfb-run.
"""
import argparse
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


APP_FOLDER = "com.zelk.ombrix"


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


def one_run(app, data=None, keep=None):
    """Milliseconds from launch to first paint; `keep` receives the run's application-data folder."""
    home = tempfile.mkdtemp(prefix="zelk-bench-")
    env = dict(os.environ, ZELK_BENCH_RUN=home)
    for var in ("APPDATA", "LOCALAPPDATA", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"):
        env[var] = os.path.join(home, var.lower())
    env["HOME"] = os.path.join(home, "home")
    if data:
        shutil.copytree(data, os.path.join(env["APPDATA"], APP_FOLDER))
    port = free_port()
    driver = subprocess.Popen(["WebKitWebDriver", f"--port={port}"], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(200):
            try:
                call(port, "GET", "/status")
                break
            except OSError:
                time.sleep(0.05)
        started = time.time() * 1000.0
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {"binary": app, "args": ["--automation"]}}}}
        session = call(port, "POST", "/session", caps)["sessionId"]
        script = ("const p = performance.getEntriesByName('first-contentful-paint')[0];"
                  "return p ? performance.timeOrigin + p.startTime : null;")
        painted = None
        for _ in range(600):
            painted = call(port, "POST", f"/session/{session}/execute/sync", {"script": script, "args": []})
            if isinstance(painted, (int, float)):
                break
            time.sleep(0.05)
        # The app quits as a user would have it quit; the session's end only closes its window.
        quit_app = "setTimeout(() => window.__ZELK__?.invoke('plugin:process|exit'), 0); return null;"
        call(port, "POST", f"/session/{session}/execute/sync", {"script": quit_app, "args": []})
        try:
            call(port, "DELETE", f"/session/{session}")
        except OSError:
            pass
        if not isinstance(painted, (int, float)):
            raise RuntimeError(f"the page never painted: {painted!r}")
        return painted - started
    finally:
        driver.terminate()
        driver.wait()
        end_run(home)
        if keep and not os.path.exists(keep):
            shutil.copytree(os.path.join(env["APPDATA"], APP_FOLDER), keep)
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--app", default=os.path.join(ROOT, "build", "zelk"))
    parser.add_argument("--bare", default=os.path.join(ROOT, "build", "bench", "zelk_bare_webview"))
    parser.add_argument("--data", help="application-data folder zelk starts on (copied for each run)")
    args = parser.parse_args()
    rerun_with_display()
    try:
        measure(args)
    except Exception as e:  # the wrapper hides stderr, where the session noise goes
        print(f"startup_paint: {e}")
        sys.exit(1)


def measure(args):
    work = tempfile.mkdtemp(prefix="zelk-paint-")
    kept = os.path.join(work, "catalog")
    if args.data:
        cases = [("zelk", args.app, args.data, None)]
    else:
        cases = [("zelk, first start", args.app, None, kept), ("zelk, later start", args.app, kept, None)]
    cases.append(("bare WebKitGTK page", args.bare, None, None))
    times = {name: [] for name, *_ in cases}
    try:
        # Round by round, so a machine that gets busier or quieter meets every case alike.
        for _ in range(args.runs):
            for name, binary, data, keep in cases:
                times[name].append(one_run(binary, data, keep))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    medians = {}
    for name, runs in times.items():
        medians[name] = statistics.median(runs)
        print(f"{name}: start to first paint over {len(runs)} runs: median {medians[name]:.0f} ms, "
              f"min {min(runs):.0f} ms, max {max(runs):.0f} ms")
    bare = medians.pop("bare WebKitGTK page")
    for name, median in medians.items():
        print(f"ratio {name} / bare page: {median / bare:.2f}x (goal 1.20x)")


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
