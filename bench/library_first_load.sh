#!/usr/bin/env bash
# The Library's first load of 50,000 records in Chromium (see library_first_load.bench.ts). Needs a built tree:
#   bench/library_first_load.sh [BUILD_DIR]
exec "$(dirname "${BASH_SOURCE[0]}")/chromium_bench.sh" library_first_load "$@"
