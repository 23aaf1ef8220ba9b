#!/bin/bash
# The checks that need no test run: formatting (clang-format, the tree's
# .clang-format), the order of the layers (scripts/check-layers.py) and
# clang-tidy (.clang-tidy) over the Linux build's sources. Usage:
#   run-static-checks.sh [BUILD_DIR]   (default build/tidy; configured here)
# Exits non-zero when any check finds something; prints what it found.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/tidy}
jobs=$(nproc)
status=0
cd "$root"

echo "--- formatting"
mapfile -t sources < <(git ls-files 'src/*.cc' 'src/*.h' 'tests/*.cc' \
                         'tests/*.h' 'fuzz/*.cc' 'fuzz/*.h')
if ! clang-format --dry-run --Werror "${sources[@]}"; then
  echo "static-checks: run clang-format -i on the files above" >&2
  status=1
fi

echo "--- layers"
python3 scripts/check-layers.py || status=1

echo "--- clang-tidy"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZENKARO_TESTS=OFF \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null || exit 1
mapfile -t linux_sources < <(git ls-files 'src/*.cc' | grep -v '_win32\.cc$')
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! printf '%s\n' "${linux_sources[@]}" |
    xargs -P "$jobs" -n 4 clang-tidy -p "$build" --quiet >"$log" 2>&1; then
  grep -v '^[0-9]* warnings\? generated\.$' "$log" >&2
  echo "static-checks: clang-tidy found the faults above" >&2
  status=1
fi

[ "$status" -eq 0 ] && echo "static-checks: clean"
exit "$status"
