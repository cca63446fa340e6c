#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# into build-fuzz/ and runs every target for a bounded time on its seed corpus.
#
#   scripts/fuzz.sh --brief            a few seconds per target (the test run)
#   scripts/fuzz.sh [--long]           up to 10,000,000 executions or 2 hours per target
#   scripts/fuzz.sh --long fuzz_gpx    only the named targets
#
# Environment: FUZZ_JOBS (targets run at once, default 4), FUZZ_SECONDS and
# FUZZ_RUNS (per target), FUZZ_BUILD (build folder), SORVANE_JOBS (build jobs under CI), FUZZ_NO_BUILD=1 (use the
# targets as built, e.g. beside a run still going on). Findings (crash-*, leak-*,
# timeout-*, oom-*) are written to <build>/findings/<target>/ and make the run fail.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

mode=long
case "${1:-}" in
  --brief) mode=brief; shift ;;
  --long) shift ;;
esac

build=${FUZZ_BUILD:-$root/build-fuzz}
if [ -n "${CI:-}" ]; then build_jobs=${SORVANE_JOBS:-$(nproc)}; else build_jobs=4; fi
if [ "$mode" = brief ]; then
  seconds=${FUZZ_SECONDS:-6}; runs=${FUZZ_RUNS:-0}
else
  seconds=${FUZZ_SECONDS:-7200}; runs=${FUZZ_RUNS:-10000000}
fi
jobs=${FUZZ_JOBS:-4}

if [ -z "${FUZZ_NO_BUILD:-}" ]; then
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DSORVANE_FUZZ=ON -DSORVANE_SHELL=OFF \
  -DSORVANE_TESTS=OFF -DSORVANE_BENCH=OFF -DSORVANE_SANITIZE=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" >/dev/null
ninja -C "$build" -j"$build_jobs" >"$build/build.log" 2>&1 $(cd "$root/fuzz/targets" && ls fuzz_*.cpp | sed 's/\.cpp$//' |
  while read -r t; do [ "$t" = fuzz_zip ] && [ ! -f "$root/src/gpx/zip_extract.cpp" ] || echo "$t"; done) ||
  { tail -n 40 "$build/build.log"; exit 1; }
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  # Fastest first, so the slow ones get the cores that free up.
  for t in fuzz_config fuzz_plain_text fuzz_lab_page fuzz_field_notes fuzz_project_gc_csv fuzz_command_args fuzz_gpx fuzz_rhai_parse fuzz_zip fuzz_rhai_eval; do
    [ -x "$build/fuzz/$t" ] && targets+=("$t")
  done
fi

corpus=$build/corpus
python3 "$root/fuzz/make_seeds.py" "$build/seeds"

dict_of() {
  case "$1" in
    fuzz_gpx) echo gpx ;;
    fuzz_plain_text) echo html ;;
    fuzz_config | fuzz_command_args | fuzz_lab_page) echo json ;;
    fuzz_rhai_*) echo rhai ;;
  esac
}

# Extraction writes files: a private folder in memory when there is one.
scratch=$(mktemp -d "$( [ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}" )/sorvane-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

run_one() {
  local t=$1 dict args
  mkdir -p "$corpus/$t" "$build/findings/$t" "$build/logs"
  args=(-max_total_time="$seconds" -runs="$runs" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/findings/$t/")
  [ "$runs" = 0 ] && args=(-max_total_time="$seconds" "${args[@]:2}")
  dict=$(dict_of "$t")
  [ -n "$dict" ] && args+=(-dict="$root/fuzz/dict/$dict.dict")
  if TMPDIR=$scratch ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
     UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
     "$build/fuzz/$t" "${args[@]}" "$corpus/$t" "$build/seeds/$t" >"$build/logs/$t.log" 2>&1; then
    echo "$t: $(grep -E '^stat::number_of_executed_units' "$build/logs/$t.log" | awk '{print $2}') executions, no finding"
  else
    echo "$t: FINDING, see $build/logs/$t.log and $build/findings/$t/"
    tail -n 30 "$build/logs/$t.log"
    return 1
  fi
}
export -f run_one dict_of
export build corpus root seconds runs scratch

echo "Fuzzing ${#targets[@]} targets ($mode: ${seconds}s$( [ "$runs" != 0 ] && echo " or $runs executions") each, $jobs at once)"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}'
