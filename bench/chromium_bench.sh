#!/usr/bin/env bash
# Runs one Chromium benchmark of the front end against a built tree:
#   bench/chromium_bench.sh NAME [BUILD_DIR]     (bench/NAME.bench.ts, e.g. library_filter)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
name="$1"
build="$(cd "${2:-$root/build}" && pwd)"
cd "$root/frontend"
ZELK_CHROMIUM_BENCH="$name" ZELK_FRONTEND_DIST="$build/frontend" ZELK_CLI="$build/zelk-cli" ZELK_ARTIFACTS="$build/artifacts" \
  ZELK_FIXTURE_FONTS="$root/tests/fixtures/fonts" NO_COLOR=1 \
  node node_modules/vitest/vitest.mjs run --config ../bench/chromium.config.ts --silent=false
