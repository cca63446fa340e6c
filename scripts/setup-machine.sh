#!/usr/bin/env bash
# Installs what building, running and testing Sorvane needs on Debian 12.
# Idempotent: what is already present is not installed again.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/node-env.sh

PACKAGES=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libsqlite3-dev nlohmann-json3-dev libpugixml-dev libzip-dev zlib1g-dev libcurl4-openssl-dev
  libicu-dev libfmt-dev libgtest-dev libgmock-dev libbenchmark-dev
  libwebkit2gtk-4.1-dev libgtk-3-dev libgl1-mesa-dri xvfb xauth webkit2gtk-driver
  clang libclang-rt-14-dev libxml2-utils imagemagick
  libssl-dev
  openssl  # test only: serves a self-signed certificate to the update check tests
  # Test only: read the exported files back, parse the HTML exports, and run
  # the exports under a comma locale.
  gpsbabel gdal-bin libxml2-dev locales unzip
  xclip  # test only: puts text on the X clipboard for the GC-code import flow
  xdotool  # test only: real clicks and keys for the flow of where the keyboard goes
)

# The interface's tools (Vite 8, Vitest 4) need Node 20.19 or newer. A machine
# whose Node is new enough keeps it; otherwise Debian's nodejs and npm (Node 18
# on Debian 12) are only the means to fetch the project's own Node 22.
node_is_new_enough() {
  local v major minor
  v=$(node --version 2>/dev/null) || return 1
  v=${v#v}
  major=${v%%.*}
  minor=${v#*.}
  minor=${minor%%.*}
  [[ $major =~ ^[0-9]+$ && $minor =~ ^[0-9]+$ ]] || return 1
  ((major > 20 || (major == 20 && minor >= 19)))
}
need_own_node=false
if ! node_is_new_enough; then
  need_own_node=true
  command -v node >/dev/null 2>&1 || PACKAGES+=(nodejs)
  command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Test only: the comma locale the export tests run one pass under.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
if $need_own_node; then
  echo "Node $(node --version 2>/dev/null || echo "(none)") is older than 20.19."
  scripts/install-node.sh
  source scripts/node-env.sh
  node_is_new_enough || { echo "setup: still no Node 20.19 or newer on PATH" >&2; exit 1; }
fi
if [ "$(command -v node)" = "$SORVANE_NODE_DIR/bin/node" ]; then
  echo "Node $(node --version): the project's own, in $SORVANE_NODE_DIR"
fi

# The interface's packages, exactly as the lock file names them.
cd frontend
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
