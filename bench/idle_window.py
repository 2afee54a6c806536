#!/usr/bin/python3
"""Processor time of the real window left alone, and just after one key press.

Starts build/zelk through WebKitWebDriver with a copy of tests/fixtures/fonts as the system font
folder, waits START_S for the start-up work (first index, previews) to end, then prints shares of
one core, summed over the app and every process it started:
  - left alone: over WINDOW_S with nobody touching the window;
  - after a key: over the WINDOW_S that follow one key press;
and the ratio of the second over the first.

    bench/idle_window.py [--app PATH] [--cli PATH]

Without a display it re-runs itself under dbus-run-session and xvfb-run.
"""
import argparse
import json
import os
import shutil
import subprocess
import tempfile
import time

from startup_paint import (APP_FOLDER, ROOT, call, end_run, load_average, open_session,
                           rerun_with_display, run_env, run_processes, seed_update_check, start_driver)

START_S = 35
WINDOW_S = 10
TICK = os.sysconf("SC_CLK_TCK")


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


def share(marker, action=None):
    """Share of one core the run's processes use over WINDOW_S, after `action` if given."""
    pids = run_processes(marker)
    if action:
        action()
    before = cpu_seconds(pids)
    time.sleep(WINDOW_S)
    return (cpu_seconds(pids) - before) / WINDOW_S


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", default=os.path.join(ROOT, "build", "zelk"))
    parser.add_argument("--cli", default=os.path.join(ROOT, "build", "zelk-cli"))
    args = parser.parse_args()
    rerun_with_display()
    home = tempfile.mkdtemp(prefix="zelk-idle-")
    env = run_env(home)
    shutil.copytree(os.path.join(ROOT, "tests", "fixtures", "fonts"), os.path.join(env["WINDIR"], "Fonts"))
    data_dir = os.path.join(env["APPDATA"], APP_FOLDER)
    seed_update_check(args.cli, data_dir)
    subprocess.run([args.cli, "--data-dir", data_dir, "invoke", "set_setting",
                    json.dumps({"input": {"key": "onboarding-complete", "value": "true"}})],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    driver, port = start_driver(env)
    try:
        session = open_session(port, args.app)
        time.sleep(START_S)
        alone = share(home)
        key = "document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Shift'}))"
        after_key = share(home, lambda: call(port, "POST", f"/session/{session}/execute/sync", {"script": key, "args": []}))
        call(port, "DELETE", f"/session/{session}")
    finally:
        driver.terminate()
        driver.wait()
        end_run(home)
        shutil.rmtree(home, ignore_errors=True)
    print(f"load average {load_average()}")
    print(f"left alone:  {100 * alone:5.1f}% of one core")
    print(f"after a key: {100 * after_key:5.1f}% of one core")
    print(f"after a key / left alone: {after_key / alone:.1f}x" if alone > 0 else "left alone: no processor time")


if __name__ == "__main__":
    main()
