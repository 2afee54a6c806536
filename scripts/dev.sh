#!/usr/bin/env bash
# One entry for people and CI: `dev.sh run` starts the app, `dev.sh test` runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
sanitize_build="$root/build-sanitize"

bash "$root/scripts/setup.sh"

# build_tree DIR [cmake options...] [-- targets...]: no targets builds everything.
build_tree() {
  local dir="$1" options=() build_args=()
  shift
  while (($#)) && [[ "$1" != -- ]]; do options+=("$1"); shift; done
  if (($#)); then shift; fi
  local target
  for target in "$@"; do build_args+=(--target "$target"); done
  # Sources compile in batches here: these trees are built whole, not edited file by file.
  cmake -S "$root" -B "$dir" -G Ninja -DZELK_BATCHED_BUILD=ON "${options[@]}" >/dev/null
  cmake --build "$dir" "${build_args[@]}"
}

case "${1:-}" in
  run)
    shift
    build_tree "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    exec "$build/zelk" "$@"
    ;;
  test)
    # The front end's type check: a type error fails the run like a failing test.
    check_status=0
    (cd "$root/frontend" && npm run --silent check) || check_status=$?
    # Only the files holding those suites: the sanitizer tree runs nothing else.
    build_tree "$sanitize_build" -DCMAKE_BUILD_TYPE=Debug -DZELK_SANITIZE=ON -- untrusted_input_tests
    sanitize_status=0
    # Suites that read untrusted bytes (fonts, documents, outside JSON) carry the CTest label
    # untrusted_input (tests/CMakeLists.txt): they also run with memory and undefined-behaviour checks.
    ctest --test-dir "$sanitize_build" --output-on-failure -j "$(nproc)" -L untrusted_input || sanitize_status=$?
    build_tree "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    # GUI tests need a display and a session bus; neither may outlive the run.
    status=0
    dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" \
      ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=$?
    if ((check_status)); then
      echo "front-end type check failed" >&2
      exit "$check_status"
    fi
    if ((sanitize_status)); then
      echo "sanitizer run failed" >&2
      exit "$sanitize_status"
    fi
    exit "$status"
    ;;
  *)
    echo "usage: dev.sh run|test" >&2
    exit 2
    ;;
esac
