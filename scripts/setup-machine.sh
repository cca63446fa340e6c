#!/usr/bin/env bash
# Installs what building, running and testing Sorvane needs on Debian 12.
# Idempotent: packages already present are not installed again.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git ca-certificates
  libsqlite3-dev nlohmann-json3-dev libpugixml-dev libzip-dev zlib1g-dev libcurl4-openssl-dev
  libicu-dev libfmt-dev libgtest-dev libgmock-dev libbenchmark-dev
  libwebkit2gtk-4.1-dev libgtk-3-dev libgl1-mesa-dri xvfb xauth webkit2gtk-driver
  clang libclang-rt-14-dev libxml2-utils imagemagick
  libssl-dev
  openssl  # test only: serves a self-signed certificate to the update check tests
)
# Node.js may come from elsewhere than Debian (the machine's own install); take
# Debian's only when there is none.
command -v node >/dev/null 2>&1 || PACKAGES+=(nodejs)
command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)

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

# The interface's packages, exactly as the lock file names them.
cd "$(dirname "$0")/../frontend"
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
