#!/bin/bash
# Batch runs of the Linux program on the sample projects in examples/, one per
# output mode, compared byte for byte with the expected result files under
# tests/batch/. Usage: cli_batch_test.sh ZENKARO_BINARY SOURCE_DIR [--update]
#
# The sample is copied to a fresh temporary folder; where its absolute path
# appears in a result file (the fixed log's "CheckProject = " lines) the
# expected file holds {dir} instead.
set -euo pipefail
# Result files that a run of scripts/run-example.sh left in examples/.
drop_results() {
  find "$1" -type f \( -iname '*.err' -o -iname '*.csv' \) -delete
}

zenkaro=$(realpath "$1")
source_dir=$(realpath "$2")
update=${3:-}
expected_root=$source_dir/tests/batch
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A settings file of the test's own, never the one beside the program.
cp "$source_dir/dist/ZENKARO.INI" "$work/own.ini"
failures=0

# The copy folder as the program writes it: "\" for "/", in CP932 bytes.
internal_dir=$(printf '%s' "$work/ex" | tr '/' '\\')

# run_case NAME EXPECTED_STATUS RESULT_FILE ARGS...
run_case() {
  local name=$1 want_status=$2 result=$3
  shift 3
  rm -rf "$work/ex" && cp -r "$source_dir/examples" "$work/ex" && drop_results "$work/ex"
  mkdir -p "$work/ex/log"
  local status=0
  (cd "$work" && "$zenkaro" --config "$work/own.ini" "$@" > "$work/stdout" 2> "$work/stderr") || status=$?
  local expected=$expected_root/$name/$(basename "$result")
  local actual=$work/actual
  # Put the placeholder where the copy folder's path stands.
  python3 - "$work/ex/$result" "$actual" "$internal_dir" <<'EOF'
import sys
data = open(sys.argv[1], 'rb').read()
data = data.replace(sys.argv[3].encode('cp932'), b'{dir}')
open(sys.argv[2], 'wb').write(data)
EOF
  if [ "$update" = "--update" ]; then
    mkdir -p "$(dirname "$expected")" && cp "$actual" "$expected"
  fi
  if [ "$status" -ne "$want_status" ]; then
    echo "FAIL $name: exit status $status, expected $want_status"
    cat "$work/stderr"
    failures=$((failures + 1))
  elif ! cmp -s "$actual" "$expected"; then
    echo "FAIL $name: $result differs from $expected"
    diff <(iconv -f CP932 -t UTF-8 "$expected") <(iconv -f CP932 -t UTF-8 "$actual") | head -40 || true
    failures=$((failures + 1))
  elif ! grep -qF "$work/ex/$result" "$work/stdout"; then
    echo "FAIL $name: stdout does not name $work/ex/$result"
    cat "$work/stdout"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

all=/D1/W1/~INI
run_case list 1 Sample/Sample.ERR "$all" "$work/ex/Sample/Sample.vbp"
run_case csv 1 Sample/Sample.CSV "$all/~CSV" "$work/ex/Sample/Sample.vbp"
run_case fixed_log 1 log/ZENKARO.ERR "$all/K1" "$work/ex/log" "$work/ex/SampleGroup.vbg"
run_case function_list 1 Sample/Sample.CSV /L1/~INI "$work/ex/Sample/Sample.vbp"
run_case group_second 1 Tools/Tools.ERR "$all" "$work/ex/SampleGroup.vbg"

# The exit status alone: 0 nothing found, 1 findings, 2 trouble.
# run_status NAME EXPECTED_STATUS ARGS...
run_status() {
  local name=$1 want_status=$2
  shift 2
  local status=0
  (cd "$work" && "$zenkaro" --config "$work/own.ini" "$@" > "$work/stdout" 2> "$work/stderr") || status=$?
  if [ "$status" -ne "$want_status" ]; then
    echo "FAIL $name: exit status $status, expected $want_status"
    cat "$work/stderr"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}
mkdir -p "$work/st"
printf 'Type=Exe\r\nModule=M; M.bas\r\n' > "$work/st/Clean.vbp"
printf 'Attribute VB_Name = "M"\r\nOption Explicit\r\n' > "$work/st/M.bas"
printf 'Type=Exe\r\nModule=M; M.bas\r\nModule=N; Missing.bas\r\n' \
  > "$work/st/Missing.vbp"
run_status status_clean 0 /~INI "$work/st/Clean.vbp"
run_status status_found 1 /~INI/O1 "$work/ex/Sample/Sample.vbp"
run_status status_missing_member 2 /~INI "$work/st/Missing.vbp"
run_status status_unreadable_project 2 /~INI "$work/st/Absent.vbp"
run_status status_no_project 2 /~INI

# The machine formats get the findings in the same order at any number of
# jobs (the workers' records are given out in member order).
for format in gnu sarif; do
  rm -rf "$work/ex" && cp -r "$source_dir/examples" "$work/ex" && drop_results "$work/ex"
  (cd "$work/ex" && "$zenkaro" --jobs 1 --format=$format /D1/W1 \
     SampleGroup.vbg > "$work/one.$format" 2>/dev/null) || true
  (cd "$work/ex" && "$zenkaro" --jobs 4 --format=$format /D1/W1 \
     SampleGroup.vbg > "$work/four.$format" 2>/dev/null) || true
  if [ -s "$work/one.$format" ] && cmp -s "$work/one.$format" "$work/four.$format"; then
    echo "ok   jobs_$format"
  else
    echo "FAIL jobs_$format: --jobs 4 gives other $format output than --jobs 1"
    failures=$((failures + 1))
  fi
done

# A Windows-1252 project with --codepage=1252 (Japanese texts, and English
# with --lang=en): the same result files as the golden cases'
# (tests/fixtures/cp1252_project, cp1252_english), with the case's switches
# and settings like the golden harness's (empty tables); read as code page
# 932 its members are not found.
cp_case=$source_dir/tests/fixtures/cp1252_project
rm -rf "$work/cp" && cp -r "$cp_case" "$work/cp"
printf '%s\r\n' "; settings of a golden case" "" "[WINDOW]" "0,0" '""' \
  "1,1,1,1,1,1,0,1,1,1,0,1,1,0,0,0,1,0,0,0" "FixPath=" Recent1= Recent2= \
  Recent3= Recent4= Recent5= Recent6= Recent7= "" "[USERWORD]" "" \
  "[CONTROL]" "" "[BYVAL]" > "$work/cp/empty.ini"
cp_words=$(sed 's/ .*//' "$cp_case/args.txt")
# The same project in English (tests/fixtures/cp1252_english).
for lang in ja en; do
  expected=$cp_case/expected/App.ERR
  [ "$lang" = en ] && expected=$source_dir/tests/fixtures/cp1252_english/expected/App.ERR
  rm -f "$work/cp/App.ERR"
  status=0
  (cd "$work/cp" && "$zenkaro" --codepage=1252 --lang="$lang" \
    --config "$work/cp/empty.ini" "$cp_words" App.vbp > "$work/stdout" \
    2> "$work/stderr") || status=$?
  if [ "$status" -ne 1 ]; then
    echo "FAIL codepage_1252_$lang: exit status $status, expected 1"
    cat "$work/stderr"
    failures=$((failures + 1))
  elif ! cmp -s "$work/cp/App.ERR" "$expected"; then
    echo "FAIL codepage_1252_$lang: App.ERR differs from $expected"
    diff <(iconv -f CP1252 -t UTF-8 "$expected") \
      <(iconv -f CP1252 -t UTF-8 "$work/cp/App.ERR") | head -40 || true
    failures=$((failures + 1))
  else
    echo "ok   codepage_1252_$lang"
  fi
done
rm -rf "$work/cp" && cp -r "$cp_case" "$work/cp"
run_status codepage_932_misses_members 2 "$cp_words" "$work/cp/App.vbp"

if [ "$failures" -ne 0 ]; then
  echo "$failures batch case(s) failed"
  exit 1
fi
