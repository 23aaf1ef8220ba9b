#!/bin/bash
# Builds the Linux program and its test binary with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer (build/asan) and runs every
# test there. Any sanitizer report ends the test that made it, so the run
# fails on the first leak, overflow, use after free or undefined operation.
# Installs clang with apt-get first when it is missing (as root).
#   run-sanitizers.sh            build and test
# Environment: ZENKARO_ASAN_BUILD (build folder, default build/asan),
# ZENKARO_JOBS (parallel jobs, default the number of processors).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${ZENKARO_ASAN_BUILD:-$root/build/asan}"
jobs="${ZENKARO_JOBS:-$(nproc)}"

step() { printf '\n=== %s (at %ss)\n' "$*" "$SECONDS"; }

# clang and its sanitizer run-time libraries.
install_clang() {
  command -v clang++ >/dev/null 2>&1 &&
    dpkg-query -W -f='${Status}\n' libclang-rt-14-dev 2>/dev/null |
      grep -q '^install ok installed$' && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "run-sanitizers: run as root to install clang" >&2
    return 1
  fi
  echo "run-sanitizers: installing clang libclang-rt-14-dev"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q >/dev/null &&
    apt-get install -y -q -o Dpkg::Use-Pty=0 clang libclang-rt-14-dev \
      >/dev/null
}

step "Packages (sanitizers)"
install_clang

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all"
step "Sanitizer build ($build)"
cmake -S "$root" -B "$build" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1 -fno-omit-frame-pointer $sanitize" \
  "-DCMAKE_EXE_LINKER_FLAGS=$sanitize" >/dev/null
cmake --build "$build" -j "$jobs"

step "Linux tests under the sanitizers"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
status=0
(cd "$build" && ctest --output-on-failure -j "$jobs") || status=$?
if [ "$status" -ne 0 ]; then
  printf '\nrun-sanitizers: FAILED (%ss)\n' "$SECONDS" >&2
  exit "$status"
fi
printf '\nrun-sanitizers: all tests passed under ASan and UBSan (%ss)\n' \
  "$SECONDS"
