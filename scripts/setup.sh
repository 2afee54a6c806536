#!/usr/bin/env bash
# Installs every Debian and npm package the project needs. Fast when all is present.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

apt_packages=(
  build-essential cmake ninja-build pkg-config git
  # links the test programs faster than the default linker
  lld
  libsqlite3-dev sqlite3 libfreetype-dev libharfbuzz-dev libfribidi-dev libicu-dev
  libpng-dev libssl-dev nlohmann-json3-dev libfmt-dev libspdlog-dev libcurl4-openssl-dev
  libtbb-dev libfontconfig-dev fontconfig libwebkit2gtk-4.1-dev libayatana-appindicator3-dev
  libwoff-dev libbrotli-dev libsecret-1-dev libidn2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth dbus dbus-x11 webkit2gtk-driver
  # the Secret Service the key-at-rest tests run against
  gnome-keyring
  # a window manager and pointer tools for the window-control test display
  openbox xdotool x11-utils
  python3-fonttools python3-pil chromium openssl
  # makes the WOFF2 files the in-browser suite serves in place of the font CDN
  woff2
  # makes the throw-away key pair and signatures of the updater's tests
  minisign
  # builds the small ONNX models the model-loading tests run
  python3-onnx
  # the peer of bench/google_font_list_bench.cpp (with curl)
  curl jq
  # reference tools and data the shaping and health tests compare against
  unicode-data libharfbuzz-bin opentype-sanitizer
  fonts-dejavu-core fonts-cantarell fonts-inter-variable fonts-wqy-microhei fonts-noto-color-emoji fonts-noto-core
  fonts-hosny-amiri
  # the typography tables: categories, scripts and heights of real families; EB Garamond also
  # names a feature tag in both GSUB and GPOS, for the views' suites
  fonts-urw-base35 fonts-ebgaramond fonts-linuxlibertine fonts-freefont-ttf fonts-firacode fonts-junicode
  fonts-lmodern fonts-liberation2
  # with the above, the font corpus of bench/scan_bench.cpp and the CJK collection of
  # bench/webfont_bench.cpp; tests never need these
  fonts-noto-cjk
)

missing=()
for p in "${apt_packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if ! command -v node >/dev/null || (( $(node -p 'process.versions.node.split(".")[0]') < 20 )); then
  echo "setup: node 20 or newer is required" >&2
  exit 1
fi

if [[ -f "$root/frontend/package-lock.json" ]]; then
  stamp="$root/frontend/node_modules/.zelk-lock"
  if [[ ! -f "$stamp" ]] || ! cmp -s "$stamp" "$root/frontend/package-lock.json"; then
    (cd "$root/frontend" && npm ci --no-audit --no-fund)
    cp "$root/frontend/package-lock.json" "$stamp"
  fi
fi

# ONNX Runtime: C API headers and the runtime library only; the node binding's download step is skipped
ort="$root/third_party/onnxruntime"
if [[ ! -f "$ort/node_modules/.zelk-lock" ]] || ! cmp -s "$ort/node_modules/.zelk-lock" "$ort/package-lock.json"; then
  (cd "$ort" && ONNXRUNTIME_NODE_INSTALL=skip npm ci --no-audit --no-fund)
  cp "$ort/package-lock.json" "$ort/node_modules/.zelk-lock"
fi
