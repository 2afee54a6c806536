#!/usr/bin/env bash
# Processor time of the idle Library page in Chromium (see idle_backdrop.bench.ts). Needs a built tree:
#   bench/idle_backdrop.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
cd "$root/frontend"
ZELK_FRONTEND_DIST="$build/frontend" ZELK_CLI="$build/zelk-cli" ZELK_ARTIFACTS="$build/artifacts" \
  ZELK_FIXTURE_FONTS="$root/tests/fixtures/fonts" NO_COLOR=1 \
  node node_modules/vitest/vitest.mjs run --config ../bench/idle_backdrop.config.ts --silent=false
