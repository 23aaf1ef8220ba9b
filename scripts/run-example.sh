#!/bin/bash
# Builds the Linux program (build/linux) and checks the sample projects in
# examples/: the project examples/Sample/Sample.vbp, then the group
# examples/SampleGroup.vbg. Prints each result file that the runs wrote
# (beside its project, in code page 932) converted to UTF-8.
#   run-example.sh [option words...]   e.g. run-example.sh /~CSV
# Without option words every check is on, the default-property and user-word
# checks included (they are off in the shipped settings), and the settings
# file is left as it is.
set -euo pipefail
[ $# -eq 0 ] && set -- /D1/W1/~INI

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build/linux"
program="$build/zenkaro"
examples="$root/examples"

bash "$root/scripts/setup-deps.sh" --linux

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
if ! cmake --build "$build" -j "$(nproc)" --target zenkaro ||
    [ ! -x "$program" ]; then
  echo "run-example: the program $program could not be built" >&2
  exit 1
fi

stamp=$(mktemp)
trap 'rm -f "$stamp"' EXIT
sleep 1  # result files written from now on are newer than the stamp

for target in "$examples/Sample/Sample.vbp" "$examples/SampleGroup.vbg"; do
  if [ ! -e "$target" ]; then
    echo "run-example: $target is missing" >&2
    exit 1
  fi
  echo "=== zenkaro ${*:+$* }$target"
  status=0
  "$program" "$@" "$target" || status=$?
  echo "(exit status $status)"
done

mapfile -t results < <(find "$examples" -type f -newer "$stamp" \
                         \( -iname '*.ERR' -o -iname '*.CSV' \) | sort)
if [ ${#results[@]} -eq 0 ]; then
  echo "run-example: no result file was written under $examples" >&2
  exit 1
fi
for result in "${results[@]}"; do
  printf '\n=== result file: %s\n' "$result"
  iconv -f CP932 -t UTF-8 "$result" | tr -d '\r'
done
