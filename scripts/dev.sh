#!/usr/bin/env bash
# One entry for people and CI: `dev.sh run` starts the app, `dev.sh test` runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"
sanitize_build="$root/build-sanitize"
# Parsing, scanning and design-document audits read untrusted bytes: these tests also run with memory and undefined-behaviour checks.
sanitized_tests='^(FaceExtract|FaceRules|ParseFailures|Fixtures/FuzzedFixture|CliParse|CmapTable|NameTable|MetricsPen|DebianFonts|UnicodeBlocks|FeatureNames|TextDecode|LicenseClassifier|ParseFiles|FileBuffer|ScanFixture|CliScan|ParseJsonBounded|ReadUtf8File|CollectFontUsages|ScanFigmaFonts|GlyphNames|ShapeParagraph|ShapingFuzz|Fixtures/ShapingFuzz|ShapingFuzzText|ParseUrl|FileNames|GoogleCssTargets|FontshareTargets|OpenFace|NominalGlyph|RenderGlyph|GlyphFuzz|Fixtures/GlyphFuzz|ActivationProfiles|StoredProfiles|CalligraphyTrace|CalligraphyFuzz|Fixtures/CalligraphyFuzz|FlattenCubic|FlattenPen|ReadNib)\.'

bash "$root/scripts/setup.sh"

build_tree() {
  cmake -S "$root" -B "$1" -G Ninja "${@:2}" >/dev/null
  cmake --build "$1"
}

case "${1:-}" in
  run)
    shift
    build_tree "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    exec "$build/zelk" "$@"
    ;;
  test)
    build_tree "$sanitize_build" -DCMAKE_BUILD_TYPE=Debug -DZELK_SANITIZE=ON
    sanitize_status=0
    ctest --test-dir "$sanitize_build" --output-on-failure -j "$(nproc)" -R "$sanitized_tests" || sanitize_status=$?
    build_tree "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    # GUI tests need a display and a session bus; neither may outlive the run.
    status=0
    dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" \
      ctest --test-dir "$build" --output-on-failure -j "$(nproc)" || status=$?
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
