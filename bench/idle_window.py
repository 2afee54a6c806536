#!/usr/bin/python3
"""Processor time of the real window left alone and after a key press, and the main-thread work
of a mode switch, on the system font library.

Starts build/zelk through WebKitWebDriver on the real system font folder (/usr/share/fonts,
indexed at the first start as a user's first start does), waits START_S for the start-up work
(first index, previews) to end, then prints:
  - left alone: the share of one core over WINDOW_S with nobody touching the window, summed over
    the app and every process it started;
  - after a key: the same over the WINDOW_S that follow one Shift press (goal: under 2%);
  - a mode switch: the title bar's mode button, SWITCHES times between light and dark, each
    watched for SWITCH_WATCH_S: the longest main-thread task (the longest stall of a timer that
    asks to run every TIMER_MS, less that period) and the longest gap between frames
    (goal: no task over 100 ms), as the worst switch and the median one; then where the
    processor time of a median switch goes in the web process, by thread: its main thread, the
    software GL rasterizer's threads (llvmpipe), the compositor and painting workers, each less
    what the same watch costs with no switch.

    bench/idle_window.py [--app PATH] [--cli PATH]

Without a display it re-runs itself under dbus-run-session and xvfb-run.
"""
import json
import os
import shutil
import statistics
import subprocess
import tempfile
import time

from startup_paint import (APP_FOLDER, call, end_run, load_average, open_session,
                           rerun_with_display, run_env, run_processes, seed_update_check, start_driver,
                           window_bench_options)

START_S = 35
WINDOW_S = 10
SWITCHES = 6
SWITCH_WATCH_S = 3
TIMER_MS = 4
KEY_GOAL = 0.02
TASK_GOAL_MS = 100
TICK = os.sysconf("SC_CLK_TCK")

# Watches the main thread from before one click of the mode button until SWITCH_WATCH_S after it:
# a timer that asks to run every TIMER_MS and a frame loop, each keeping its longest wait.
SWITCH = """
const button = document.querySelector('header button[data-mode]');
const watch = (window.__benchSwitch = { dark: document.documentElement.classList.contains('dark'),
  task: 0, frame: 0, done: false });
const end = performance.now() + %d;
let lastTick = performance.now();
const tick = () => {
  const now = performance.now();
  watch.task = Math.max(watch.task, now - lastTick - %d);
  lastTick = now;
  if (now < end) setTimeout(tick, %d);
};
setTimeout(tick, %d);
let lastFrame = null;
const frame = (now) => {
  if (lastFrame !== null) watch.frame = Math.max(watch.frame, now - lastFrame);
  lastFrame = now;
  if (performance.now() < end) requestAnimationFrame(frame);
  else {
    watch.done = true;
    watch.switched = document.documentElement.classList.contains('dark') !== watch.dark;
  }
};
requestAnimationFrame(frame);
setTimeout(() => button.click(), 50);
return null;
""" % (SWITCH_WATCH_S * 1000, TIMER_MS, TIMER_MS, TIMER_MS)
# The same watch with no click: what watching alone costs each thread.
WATCH_ONLY = SWITCH.replace("button.click()", "void button")


def cpu_seconds(pids):
    total = 0.0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += (int(fields[11]) + int(fields[12])) / TICK
        except (OSError, IndexError, ValueError):
            pass
    return total


def thread_seconds(pids):
    """Processor seconds of the web processes' threads, by kind: the main thread apart, the others
    by their name without its number (llvmpipe-0 and llvmpipe-1 are one kind)."""
    kinds = {}
    for pid in pids:
        try:
            with open(f"/proc/{pid}/comm") as f:
                if not f.read().startswith("WebKitWebProc"):
                    continue
            tids = os.listdir(f"/proc/{pid}/task")
        except OSError:
            continue
        for tid in tids:
            try:
                with open(f"/proc/{pid}/task/{tid}/stat") as f:
                    stat = f.read()
            except OSError:
                continue
            name = stat[stat.index("(") + 1:stat.rindex(")")]
            kind = "main thread" if tid == str(pid) else name.rstrip("0123456789-") or name
            fields = stat.rsplit(")", 1)[1].split()
            kinds[kind] = kinds.get(kind, 0.0) + (int(fields[11]) + int(fields[12])) / TICK
    return kinds


def share(marker, action=None):
    """Share of one core the run's processes use over WINDOW_S, after `action` if given."""
    pids = run_processes(marker)
    if action:
        action()
    before = cpu_seconds(pids)
    time.sleep(WINDOW_S)
    return (cpu_seconds(pids) - before) / WINDOW_S


def execute(port, session, script):
    return call(port, "POST", f"/session/{session}/execute/sync", {"script": script, "args": []})


def watched(port, session, script, pids):
    """One watch: what the page saw, with the processor seconds each kind of thread spent."""
    before = thread_seconds(pids)
    execute(port, session, script)
    time.sleep(SWITCH_WATCH_S)
    seen = None
    for _ in range(200):
        seen = execute(port, session, "return window.__benchSwitch;")
        if seen and seen.get("done"):
            break
        time.sleep(0.05)
    after = thread_seconds(pids)
    if seen:
        seen["threads"] = {k: after[k] - before.get(k, 0.0) for k in after}
    return seen


def mode_switches(port, session, pids):
    """The watched switches that changed the mode (the button also passes through 'system'),
    and the median processor seconds by kind of thread of watches with no switch."""
    quiet = [watched(port, session, WATCH_ONLY, pids) or {} for _ in range(3)]
    switches = []
    for _ in range(3 * SWITCHES):
        seen = watched(port, session, SWITCH, pids)
        if seen and seen.get("switched"):
            switches.append(seen)
        if len(switches) == SWITCHES:
            break
        time.sleep(0.5)
    kinds = {k for q in quiet for k in q.get("threads", {})}
    idle = {k: statistics.median(q.get("threads", {}).get(k, 0.0) for q in quiet) for k in kinds}
    return switches, idle


def thread_breakdown(switches, idle):
    """Milliseconds a median switch costs each kind of thread over a watch with no switch,
    largest first; kinds under 5 ms left out."""
    kinds = {k for s in switches for k in s["threads"]}
    cost = {k: 1000 * (statistics.median(s["threads"].get(k, 0.0) for s in switches) - idle.get(k, 0.0))
            for k in kinds}
    shown = sorted(((ms, k) for k, ms in cost.items() if ms >= 5), reverse=True)
    return ", ".join(f"{k} {ms:.0f} ms" for ms, k in shown) or "none over 5 ms"


def main():
    args = window_bench_options(__doc__).parse_args()
    rerun_with_display()
    home = tempfile.mkdtemp(prefix="zelk-idle-")
    env = run_env(home, system_fonts=True)
    data_dir = os.path.join(env["APPDATA"], APP_FOLDER)
    seed_update_check(args.cli, data_dir)
    subprocess.run([args.cli, "--data-dir", data_dir, "invoke", "set_setting",
                    json.dumps({"input": {"key": "onboarding-complete", "value": "true"}})],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    driver, port = start_driver(env)
    try:
        session = open_session(port, args.app)
        time.sleep(START_S)
        faces = subprocess.run(["sqlite3", os.path.join(data_dir, "zelk.db"), "SELECT COUNT(*) FROM fonts"],
                               capture_output=True, text=True).stdout.strip()
        shown = execute(port, session, "return document.querySelectorAll('[data-font-card]').length;")
        alone = share(home)
        key = "document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Shift'}))"
        after_key = share(home, lambda: execute(port, session, key))
        switches, idle = mode_switches(port, session, run_processes(home))
        call(port, "DELETE", f"/session/{session}")
    finally:
        driver.terminate()
        driver.wait()
        end_run(home)
        shutil.rmtree(home, ignore_errors=True)
    print(f"load average {load_average()}")
    print(f"library: the system font folder, {faces} faces in the catalog, {shown} cards in the page")
    print(f"left alone:  {100 * alone:5.1f}% of one core")
    print(f"after a key: {100 * after_key:5.1f}% of one core over {WINDOW_S} s (goal: under {100 * KEY_GOAL:.0f}%)")
    if not switches:
        print("mode switch: the mode never changed")
        return
    tasks = [s["task"] for s in switches]
    frames = [s["frame"] for s in switches]
    print(f"mode switch, over {len(switches)} switches: longest main-thread task {max(tasks):.0f} ms"
          f" (median switch {statistics.median(tasks):.0f} ms; goal: none over {TASK_GOAL_MS} ms),"
          f" longest frame gap {max(frames):.0f} ms (median switch {statistics.median(frames):.0f} ms)")
    print(f"processor time of a median switch in the web process: {thread_breakdown(switches, idle)}")


if __name__ == "__main__":
    main()
