#!/usr/bin/env bash
# Builds the front end into OUT_DIR; called by CMake. Installs the npm packages first when the
# lock file changed since the last install.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:?usage: build-frontend.sh OUT_DIR}"

cd "$root/frontend"
stamp=node_modules/.zelk-lock
if [[ ! -f "$stamp" ]] || ! cmp -s "$stamp" package-lock.json; then
  npm ci --no-audit --no-fund
  cp package-lock.json "$stamp"
fi
rm -rf "$out"
ZELK_FRONTEND_OUT="$out" node node_modules/vite/bin/vite.js build --logLevel warn
