#!/usr/bin/python3
"""Saving a 4 MiB export from the real window, beside cp of the same bytes.

Starts build/zelk through WebKitWebDriver, makes 4 MiB of random bytes in the page once, and
then, taking turns round by round:
  - ours: the page's `write_file` call with the bytes as the views make it (the bridge posts them
    as a request body, then sends the command), timed in the page from the call to its answer;
  - cp: /bin/cp of a file holding the same bytes, timed from its start to its exit;
  - a copy flushed to disk: dd of the same file with conv=fsync, timed the same way. Every file the
    product saves is flushed before it is renamed into place, and cp leaves the flush to the
    kernel, so this copy is the floor of what a save can cost on this disk;
and prints the medians, their ratio, the part of ours the upload takes, and the memory the save
takes: the growth of the app
process's peak resident size over its size before the save (the peak is reset first), as a
multiple of the file's size. The base64 text the page sent before, timed the same way (the
page's encoding included), is printed beside them.

Pin both sides to the same cores: everything this script starts inherits them,
    taskset -c 6,7 bench/save_export.py [--runs N] [--app PATH] [--cli PATH]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "bench"))
import startup_paint as sp  # noqa: E402

FILE_BYTES = 4 << 20

MAKE_BYTES = """
const bytes = new Uint8Array(%d);
for (let i = 0; i < bytes.length; i += 65536) crypto.getRandomValues(bytes.subarray(i, i + 65536));
window.__benchBytes = bytes;
return Array.from(bytes.subarray(0, 16));
""" % FILE_BYTES

# One save; `as_text` sends base64 text made in the page, as the views did before.
SAVE = """
const [path, asText] = [arguments[0], arguments[1]];
const done = arguments[arguments.length - 1];
const bytes = window.__benchBytes;
const base64 = (b) => {
  const parts = [];
  for (let i = 0; i < b.length; i += 3 * 8192) parts.push(btoa(String.fromCharCode.apply(null, b.subarray(i, i + 3 * 8192))));
  return parts.join('');
};
// The upload's own time, from its request to its answer: the rest of the call is the command.
if (!window.__benchFetch) {
  window.__benchFetch = window.fetch.bind(window);
  window.fetch = (url, init) => {
    const start = performance.now();
    return window.__benchFetch(url, init).then((r) => ((window.__uploadMs = performance.now() - start), r));
  };
}
window.__uploadMs = 0;
const t0 = performance.now();
window.__ZELK__.invoke('write_file', { path, data: asText ? base64(bytes) : bytes })
  .then(() => done({ ms: performance.now() - t0, uploadMs: window.__uploadMs }), (e) => done({ error: String(e) }));
"""


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def app_pid(marker):
    """The app's own process among the run's: the one whose command is the zelk binary."""
    for pid in sp.run_processes(marker):
        try:
            if os.path.basename(os.readlink(f"/proc/{pid}/exe")) == "zelk":
                return pid
        except OSError:
            pass
    raise RuntimeError("the app's process was not found")


def reset_peak(pid):
    with open(f"/proc/{pid}/clear_refs", "w") as f:
        f.write("5")


def measure(args):
    home = tempfile.mkdtemp(prefix="zelk-save-")
    try:
        env = sp.run_env(home)
        os.makedirs(os.path.join(env["WINDIR"], "Fonts"))
        out = os.path.join(home, "out")
        os.makedirs(out)
        data_dir = os.path.join(env["APPDATA"], sp.APP_FOLDER)
        os.makedirs(data_dir)
        sp.seed_update_check(args.cli, data_dir)
        driver, port = sp.start_driver(env)
        try:
            session = sp.open_session(port, args.app)
            sp.call(port, "POST", f"/session/{session}/timeouts", {"script": 120_000})
            for _ in range(200):
                if sp.call(port, "POST", f"/session/{session}/execute/sync",
                           {"script": "return !!window.__ZELK__ && document.readyState === 'complete';", "args": []}):
                    break
                time.sleep(0.05)
            head = sp.call(port, "POST", f"/session/{session}/execute/sync", {"script": MAKE_BYTES, "args": []})
            pid = app_pid(home)
            time.sleep(1.0)  # the start-up work behind the first view has ended
            ours, uploads, text, peer, durable, memory = [], [], [], [], [], []
            for round_ in range(args.runs):
                target = os.path.join(out, f"ours-{round_}.bin")
                reset_peak(pid)
                before = status_kib(pid, "VmRSS")
                r = sp.call(port, "POST", f"/session/{session}/execute/async", {"script": SAVE, "args": [target, False]})
                if "ms" not in r:
                    raise RuntimeError(f"write_file failed: {r!r}")
                memory.append((status_kib(pid, "VmHWM") - before) * 1024 / FILE_BYTES)
                ours.append(r["ms"])
                uploads.append(r["uploadMs"])
                with open(target, "rb") as f:
                    saved = f.read()
                if len(saved) != FILE_BYTES or list(saved[:16]) != head:
                    raise RuntimeError("the saved file differs from the page's bytes")
                start = time.monotonic()
                subprocess.run(["/bin/cp", target, os.path.join(out, f"peer-{round_}.bin")], check=True)
                peer.append((time.monotonic() - start) * 1000.0)
                start = time.monotonic()
                subprocess.run(["dd", f"if={target}", f"of={os.path.join(out, f'durable-{round_}.bin')}", "bs=4M",
                                "conv=fsync", "status=none"], check=True)
                durable.append((time.monotonic() - start) * 1000.0)
                r = sp.call(port, "POST", f"/session/{session}/execute/async",
                            {"script": SAVE, "args": [os.path.join(out, f"text-{round_}.bin"), True]})
                if "ms" not in r:
                    raise RuntimeError(f"write_file of base64 text failed: {r!r}")
                text.append(r["ms"])
                for name in os.listdir(out):
                    os.remove(os.path.join(out, name))
            sp.quit_app(port, session)
        finally:
            driver.terminate()
            driver.wait()
            sp.end_run(home)
    finally:
        shutil.rmtree(home, ignore_errors=True)

    o, p, t = statistics.median(ours), statistics.median(peer), statistics.median(text)
    d, u = statistics.median(durable), statistics.median(uploads)
    print(f"saving a {FILE_BYTES >> 20} MiB export from the window, medians of {args.runs} rounds "
          f"on cores {sorted(os.sched_getaffinity(0))}:")
    print(f"  write_file of bytes {o:8.1f} ms   cp {p:8.1f} ms   ratio {o / p:5.2f}x (goal 1.5x)")
    print(f"  of which the upload {u:8.1f} ms, the command after it {o - u:8.1f} ms")
    print(f"  a copy flushed to disk (dd conv=fsync) {d:8.1f} ms: write_file is {o / d:5.2f}x it, "
          f"the flush alone makes it {d / p:5.2f}x cp")
    print(f"  memory of the save {statistics.median(memory):5.2f}x the file (goal 3x), worst {max(memory):.2f}x")
    print(f"  write_file of base64 text, as sent before {t:8.1f} ms ({t / p:.2f}x cp)")
    print(f"load average {sp.load_average()}", flush=True)


def main():
    args = sp.window_bench_options(__doc__, runs=9).parse_args()
    sp.run_with_display("save_export", measure, args)


if __name__ == "__main__":
    main()
