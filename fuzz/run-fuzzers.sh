#!/bin/bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time, starting
# from the seed corpus in fuzz/corpus (which stays untouched: new inputs go
# to a working corpus in the build folder). A crash, a leak, a broken check
# or a hang (-timeout) stops that target and leaves its input in
# <build>/artifacts/<target>/; the script then exits non-zero.
#
#   fuzz/run-fuzzers.sh [seconds per target (default 60)] [target ...]
#
# Environment: ZENKARO_FUZZ_BUILD (default build/fuzz), ZENKARO_JOBS. A single
# input is replayed with
#   <build>/fuzz/<target> <file>
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${ZENKARO_FUZZ_BUILD:-$root/build/fuzz}"
jobs="${ZENKARO_JOBS:-$(nproc)}"
seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_source_file fuzz_project fuzz_settings fuzz_command_line
           fuzz_cp932)
fi

# The longest input each target gets: large enough for lines of several
# hundred kilobytes (the seeds of the project target hold several files), so
# faults that grow with a line's length are within reach.
max_len() {
  case "$1" in
    fuzz_project | fuzz_source_file) echo 1048576 ;;
    fuzz_command_line) echo 65536 ;;
    *) echo 262144 ;;
  esac
}

cmake -S "$root" -B "$build" -DZENKARO_FUZZ=ON -DZENKARO_TESTS=OFF \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The targets run side by side, one core each; the table follows when all
# have ended.
fuzz_one() {
  local t=$1 work="$build/corpus/$1" artifacts="$build/artifacts/$1"
  local log="$build/$1.log"
  mkdir -p "$work" "$artifacts"
  local status=0
  "$build/fuzz/$t" "$work" "$root/fuzz/corpus/$t" \
    -dict="$root/fuzz/zenkaro.dict" -max_total_time="$seconds" \
    -timeout=30 -rss_limit_mb=2048 -len_control=20 -max_len="$(max_len "$t")" \
    -print_final_stats=1 -artifact_prefix="$artifacts/" >"$log" 2>&1 ||
    status=$?
  echo "$status" >"$build/$t.status"
}
for t in "${targets[@]}"; do
  fuzz_one "$t" &
done
wait

failed=()
printf '\n%-18s %10s %8s %s\n' target executions seconds result
for t in "${targets[@]}"; do
  log="$build/$t.log"
  artifacts="$build/artifacts/$t"
  status=$(cat "$build/$t.status")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" |
    tail -1)
  if [ "$status" -eq 0 ]; then
    result=clean
  else
    result="FAILED (see $log and $artifacts)"
    failed+=("$t")
  fi
  printf '%-18s %10s %8s %s\n' "$t" "${runs:-?}" "${took:-?}" "$result"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "run-fuzzers: failed: ${failed[*]}" >&2
  exit 1
fi
