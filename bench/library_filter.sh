#!/usr/bin/env bash
# Library search benchmark in Chromium (see library_filter.bench.ts). Needs a built tree:
#   bench/library_filter.sh [BUILD_DIR]
exec "$(dirname "${BASH_SOURCE[0]}")/chromium_bench.sh" library_filter "$@"
