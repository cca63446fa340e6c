#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test: the C++ tests
# (also once under AddressSanitizer and UndefinedBehaviorSanitizer), the
# interface's tests and the end-to-end flows in the real program under Xvfb.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup-machine.sh
source scripts/node-env.sh
scripts/build.sh

jobs=${SORVANE_JOBS:-$(nproc)}  # the same limit as the build
status=0
step() { echo; echo "=== $*"; }

step "C++ tests"
ctest --test-dir build --output-on-failure -j"$jobs" || status=1

step "C++ tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSORVANE_SANITIZE=ON -DSORVANE_SHELL=OFF \
  -DSORVANE_BENCH=OFF -DSORVANE_SHARED_CORE=ON >/dev/null
ninja -C build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" || status=1

step "Interface tests"
(cd frontend && npx vitest run) || status=1

step "End-to-end flows"
if [ -d tests/e2e ]; then
  node tests/e2e/run.mjs || status=1
fi

[ -x scripts/fuzz.sh ] && { step "Fuzz targets (brief)"; scripts/fuzz.sh --brief || status=1; }

exit $status
