#!/usr/bin/env bash
# One entry for people and CI: `dev.sh run` starts the app, `dev.sh test` runs every test,
# `dev.sh sanitize` runs the font parsing tests under AddressSanitizer and UBSan.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"

bash "$root/scripts/setup.sh"
if [[ "${1:-}" == sanitize ]]; then
  # Parsing reads untrusted bytes: every table rule runs with memory and UB checks.
  build="$root/build-sanitize"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZELK_SANITIZE=ON >/dev/null
  cmake --build "$build"
  exec ctest --test-dir "$build" --output-on-failure -j "$(nproc)" \
    -R '^(FaceExtract|FaceRules|ParseFailures|Fixtures/FuzzedFixture|CliParse|CmapTable|NameTable|MetricsPen|DebianFonts|UnicodeBlocks|FeatureNames|TextDecode|LicenseClassifier|ParseJsonBounded|ReadUtf8File|CollectFontUsages|ScanFigmaFonts)\.'
fi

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
    echo "usage: dev.sh run|test|sanitize" >&2
    exit 2
    ;;
esac
