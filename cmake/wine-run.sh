#!/bin/bash
# Runs a Windows program under Wine for CTest: wine-run.sh prog.exe args...
# Wine's output goes to temporary files that are printed once Wine has
# ended: Wine's helper processes would otherwise keep CTest's output pipe
# open (every test then takes seconds, and one that leaves a window behind
# looks like a timeout). Exits with the program's status (124: timed out).
# The Wine environment (WINEPREFIX, DISPLAY, locale) comes from the caller,
# see scripts/run-tests.sh.
set -u
out=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
err=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
trap 'rm -f "$out" "$err"' EXIT
run() {
  timeout --kill-after=10 "${ZENKARO_WINE_TIMEOUT:-300}" \
    wine "$@" >"$out" 2>"$err" </dev/null
}
run "$@"
status=$?
# The test program always prints something (its banner at least): a failure
# with no output at all is Wine failing to start it (seen once in a CI run,
# a test ending after 0.02 s). Run it once more, and say so.
if [ "$status" -ne 0 ] && [ "$status" -ne 124 ] && [ ! -s "$out" ] &&
  [ ! -s "$err" ]; then
  echo "wine-run: Wine ended with status $status and no output; once more" >&2
  run "$@"
  status=$?
fi
cat "$out"
cat "$err" >&2
exit "$status"
