#!/usr/bin/env bash
# Processor time of the idle Library page in Chromium (see idle_backdrop.bench.ts). Needs a built tree:
#   bench/idle_backdrop.sh [BUILD_DIR]
exec "$(dirname "${BASH_SOURCE[0]}")/chromium_bench.sh" idle_backdrop "$@"
