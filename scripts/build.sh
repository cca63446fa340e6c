#!/usr/bin/env bash
# Builds the program and its tests into build/ (Release with debug info).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/node-env.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORVANE_FRONTEND_BUILD=ON >/dev/null
ninja -C build -j"${SORVANE_JOBS:-$(nproc)}"
