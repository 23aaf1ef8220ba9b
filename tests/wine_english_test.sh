#!/bin/bash
# Zenkaro.exe under Wine chooses the language of its texts from the system's
# code page: with a Western European locale (ANSI code page 1252) it checks
# the Windows-1252 project of tests/fixtures/cp1252_project in batch mode and
# writes the English result file of the golden case cp1252_english byte for
# byte; with the Japanese locale (932) the same run writes Japanese labels.
#
# Usage: wine_english_test.sh ZENKARO_EXE SOURCE_DIR
# The Wine environment (WINEPREFIX, DISPLAY, LOCPATH with the en_US.UTF-8 and
# ja_JP.UTF-8 locales) comes from the caller, see scripts/run-tests.sh.
set -euo pipefail

exe=$(realpath "$1")
source_dir=$(realpath "$2")
case_dir=$source_dir/tests/fixtures/cp1252_project
expected=$source_dir/tests/fixtures/cp1252_english/expected/App.ERR
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The case's words with "~INI" first: the project path must follow a switch
# word ("G1 Z:\...") to be taken as the project without quotes.
words=/~INI$(sed 's/ .*//; s|/~INI||' "$case_dir/args.txt")

# run LOCALE FOLDER: a fresh copy of the project in FOLDER and of the
# program beside settings with empty tables (as the golden harness's); sets
# status.
run() {
  rm -rf "$work/p" && mkdir -p "$work/p"
  cp "$2"/*.vbp "$2"/*.bas "$work/p/"
  cp "$exe" "$work/p/Zenkaro.exe"
  printf '%s\r\n' "; settings of a golden case" "" "[WINDOW]" "0,0" '""' \
    "1,1,1,1,1,1,0,1,1,1,0,1,1,0,0,0,1,0,0,0" "FixPath=" Recent1= Recent2= \
    Recent3= Recent4= Recent5= Recent6= Recent7= "" "[USERWORD]" "" \
    "[CONTROL]" "" "[BYVAL]" >"$work/p/ZENKARO.INI"
  status=0
  (cd "$work/p" && LANG=$1 LC_ALL=$1 timeout --kill-after=10 120 \
    wine Zenkaro.exe "$words" "Z:$(printf '%s' "$work/p/App.vbp" | tr / '\\')" \
    >"$work/out" 2>&1 </dev/null) || status=$?
}

run en_US.UTF-8 "$case_dir"
if [ "$status" -ne 1 ]; then
  echo "FAIL wine_english: exit status $status, expected 1"
  cat "$work/out"
  failures=$((failures + 1))
elif ! cmp -s "$work/p/App.ERR" "$expected"; then
  echo "FAIL wine_english: App.ERR differs from $expected"
  diff <(iconv -f CP1252 -t UTF-8 "$expected") \
    <(iconv -f CP1252 -t UTF-8 "$work/p/App.ERR") | head -40 || true
  failures=$((failures + 1))
else
  echo "ok   wine_english (code page 1252: English texts)"
fi

# An ASCII project (read alike in both code pages).
mkdir -p "$work/ascii"
printf '%s\r\n' "Type=Exe" "Module=M; M.bas" >"$work/ascii/App.vbp"
printf '%s\r\n' 'Attribute VB_Name = "M"' "Public Function F(a) As Long" \
  "End Function" >"$work/ascii/M.bas"
run ja_JP.UTF-8 "$work/ascii"
# "暗黙Variant" in CP932: a Japanese system keeps the Japanese labels.
label=$(printf '\x88\xc3\x96\xd9Variant')
if [ "$status" -ne 1 ] || ! grep -qaF "$label" "$work/p/App.ERR"; then
  echo "FAIL wine_japanese: exit status $status (expected 1) or no Japanese label"
  cat "$work/out"
  failures=$((failures + 1))
else
  echo "ok   wine_japanese (code page 932: Japanese texts)"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures Wine language case(s) failed"
  exit 1
fi
