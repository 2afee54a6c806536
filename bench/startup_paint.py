#!/usr/bin/python3
"""Start to first paint of the real window.

Launches build/zelk through WebKitWebDriver several times, each with fresh temp folders, and
prints the time from the launch request to the page's first contentful paint; then the same for
a bare WebKitGTK window with a tiny page (build/bench/zelk_bare_webview), and the ratio.

    bench/startup_paint.py [--runs N] [--app PATH] [--bare PATH] [--data DIR]

--data starts every zelk run on a fresh copy of the application-data folder DIR (the folder
that holds zelk.db), so start-up can be timed with a big catalog; without it the run starts as
a first start does, indexing the system fonts before the window shows.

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


def one_run(app, data=None):
    home = tempfile.mkdtemp(prefix="zelk-bench-")
    env = dict(os.environ)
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
        call(port, "DELETE", f"/session/{session}")
        if not isinstance(painted, (int, float)):
            raise RuntimeError("the page never painted")
        return painted - started
    finally:
        driver.terminate()
        driver.wait()
        end_left_over(env["HOME"])
        shutil.rmtree(home, ignore_errors=True)


def end_left_over(home):
    """Ends the app this run started if it outlived its session (it can stay in the tray): the next
    run would otherwise hand its start over to it, as a second instance does."""
    marker = f"HOME={home}".encode() + b"\0"
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                if marker in f.read():
                    os.kill(int(pid), signal.SIGKILL)
        except OSError:
            pass


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--app", default=os.path.join(ROOT, "build", "zelk"))
    parser.add_argument("--bare", default=os.path.join(ROOT, "build", "bench", "zelk_bare_webview"))
    parser.add_argument("--data", help="application-data folder zelk starts on (copied for each run)")
    args = parser.parse_args()
    rerun_with_display()
    medians = []
    for name, binary, data in (("zelk", args.app, args.data), ("bare WebKitGTK page", args.bare, None)):
        times = [one_run(binary, data) for _ in range(args.runs)]
        medians.append(statistics.median(times))
        print(f"{name}: start to first paint over {len(times)} runs: median {medians[-1]:.0f} ms, "
              f"min {min(times):.0f} ms, max {max(times):.0f} ms")
    print(f"ratio zelk / bare page: {medians[0] / medians[1]:.2f}x")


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
