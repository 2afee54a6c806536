#!/usr/bin/env bash
# One entry for people and CI: `dev.sh run` starts the app, `dev.sh test` runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build"

case "${1:-}" in
  run)
    shift
    exec "$build/zelk" "$@"
    ;;
  test)
    # GUI tests need a display and a session bus; neither may outlive the run.
    exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" \
      ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
    ;;
  *)
    echo "usage: dev.sh run|test" >&2
    exit 2
    ;;
esac
