#!/bin/bash
# The baseline of the Linux program, through the real program on a small
# project (tests/cli_baseline: two modules, one of them in a subfolder) and
# on the sample group in examples/:
#  - written from a run, then lines inserted above and a procedure moved:
#    no new finding, exit 0;
#  - one more finding identical to one already there: exactly that one new
#    (gnu line at its own line), exit 1; --update-baseline adds nothing;
#  - one finding fixed: reported as fixed, --update-baseline drops exactly
#    its entry;
#  - a broken file, a file of another version: exit 2, the file unchanged;
#  - the sample group with a baseline written from it: exit 0 and the same
#    result files as without a baseline.
# Usage: cli_baseline_test.sh ZENKARO_BINARY SOURCE_DIR [VALIDATOR]
#   VALIDATOR (Sarif.Multitool, see scripts/sarif-validator.sh): also checks
#   the SARIF log with baselineState against the GitHub rules.
set -euo pipefail
# Result files that a run of scripts/run-example.sh left in examples/.
drop_results() {
  find "$1" -type f \( -iname '*.err' -o -iname '*.csv' \) -delete
}

zenkaro=$(realpath "$1")
source_dir=$(realpath "$2")
validator=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
ini=$source_dir/dist/ZENKARO.INI
words=/M1/F1/N1
export LC_ALL=C  # the messages in English

fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# zk FOLDER ARGS...: runs the program in FOLDER; sets status, keeps stdout
# and stderr in $work/out and $work/err.
zk() {
  local folder=$1
  shift
  status=0
  (cd "$folder" && "$zenkaro" --config "$ini" "$@" > "$work/out" \
    2> "$work/err") || status=$?
}

# check NAME EXPECTED_STATUS [SUMMARY]: the status of the last run and, when
# given, its summary numbers "ALL HELD NEW FIXED".
check() {
  local name=$1 want=$2 summary=${3:-}
  if [ "$status" -ne "$want" ]; then
    fail "$name: exit status $status, expected $want"
    cat "$work/err"
    return
  fi
  if [ -n "$summary" ]; then
    set -- $summary
    local line="findings: $1 in all, $2 held by the baseline, $3 new;"
    line+=" baseline entries fixed (no longer found): $4"
    if ! grep -qxF "zenkaro: $line" "$work/err"; then
      fail "$name: no summary '$line' on stderr"
      cat "$work/err"
      return
    fi
  fi
  echo "ok   $name"
}

# edit FILE PYTHON: changes a CP932 CR LF source in place; PYTHON works on
# the list `lines` (without line ends).
edit() {
  python3 - "$1" "$2" <<'EOF'
import sys
path, code = sys.argv[1], sys.argv[2]
lines = open(path, 'rb').read().decode('cp932').split('\r\n')
exec(code)
open(path, 'wb').write('\r\n'.join(lines).encode('cp932'))
EOF
}

app=$work/app
cp -r "$source_dir/tests/cli_baseline" "$app"
zk "$app" --write-baseline base.json "$words" App.vbp
check "write" 0
grep -qF 'base.json: baseline written (findings: 8, entries: 8)' "$work/err" ||
  fail "write: no written line on stderr"
cp "$app/base.json" "$work/base.first"
zk "$app" --baseline base.json "$words" App.vbp
check "unchanged project" 0 "8 8 0 0"

# Lines inserted above, the procedure Second moved above First, spacing
# and a comment changed on a line with a finding.
edit "$app/Module1.bas" "
i = lines.index('Option Explicit') + 1
lines[i:i] = ['', \"' helpers\", 'Private Const K = 1', '']
first = lines.index('Private Sub First()')
second = lines.index('Private Sub Second()')
block = lines[second:second + 4]
del lines[second:second + 4]
lines[first:first] = block
j = lines.index(\"    s = Trim(s) ' tidy\")
lines[j] = \"    s  =  Trim( s )   ' tidied\"
"
cp "$app/Module1.bas" "$work/Module1.moved"
zk "$app" --baseline base.json --format=gnu "$words" App.vbp
check "lines inserted, procedure moved" 0 "8 8 0 0"
if [ -s "$work/out" ]; then
  fail "lines inserted: gnu output not empty: $(cat "$work/out")"
fi
cmp -s "$app/base.json" "$work/base.first" || fail "--baseline changed the file"

# One more Left("abc", 2) in First, below the one there: that one is new.
edit "$app/Module1.bas" "
j = lines.index('    s = Left(\"abc\", 2)')
lines.insert(j + 1, '    s = Left(\"abc\", 2)')
"
zk "$app" --baseline base.json --format=gnu "$words" App.vbp
check "one more identical finding" 1 "9 8 1 0"
line=$(grep -n 'Left("abc", 2)' "$app/Module1.bas" | sed -n 2p | cut -d: -f1)
if [ "$(wc -l < "$work/out")" -ne 1 ] ||
   ! grep -q "^Module1.bas:$line: warning: .*Left\\$" "$work/out"; then
  fail "one more identical finding: gnu output is not the one line $line:"
  cat "$work/out"
fi
zk "$app" --baseline base.json --format=sarif "$words" App.vbp
check "sarif with a baseline" 1
python3 - "$work/out" <<'EOF' || fail "sarif with a baseline: baselineState"
import json, sys
results = json.load(open(sys.argv[1]))['runs'][0]['results']
states = sorted(r.get('baselineState') for r in results)
assert states == ['new'] + ['unchanged'] * 8, states
EOF
cp "$work/out" "$work/baseline.sarif"
zk "$app" --update-baseline base.json "$words" App.vbp
check "update adds nothing" 1 "9 8 1 0"
cmp -s "$app/base.json" "$work/base.first" ||
  fail "update adds nothing: the file changed"

# Mid("abc", 2) fixed (back to the moved file, without the new line).
cp "$work/Module1.moved" "$app/Module1.bas"
edit "$app/Module1.bas" "
j = lines.index('    t = Mid(\"abc\", 2)')
lines[j] = '    t = Mid\$(\"abc\", 2)'
"
zk "$app" --baseline base.json "$words" App.vbp
check "one fixed" 0 "7 7 0 1"
cmp -s "$app/base.json" "$work/base.first" || fail "one fixed: file changed"
zk "$app" --update-baseline base.json "$words" App.vbp
check "update drops the fixed entry" 0 "7 7 0 1"
grep -qF 'base.json: fixed entries dropped from the baseline: 1' "$work/err" ||
  fail "update: no line on stderr"
diff "$work/base.first" "$app/base.json" > "$work/diff" || true
if [ "$(grep -c '^[<>]' "$work/diff")" -ne 1 ] ||
   ! grep -qF '<     {"project":"App.vbp","file":"Module1.bas","kind":5,"name":"Second","code":"t=Mid(\"abc\",2)","count":1},' "$work/diff"; then
  fail "update: not exactly the Mid entry dropped"
  cat "$work/diff"
fi
cp "$app/base.json" "$work/base.updated"
zk "$app" --update-baseline base.json "$words" App.vbp
check "update again" 0 "7 7 0 0"
cmp -s "$app/base.json" "$work/base.updated" || fail "update again: changed"

# A project the run did not check keeps its entries: nothing fixed there.
mkdir "$app/other"
printf 'Type=Exe\r\nModule=Util; ..\\lib\\Util.bas\r\n' > "$app/other/Other.vbp"
zk "$app" --update-baseline base.json "$words" other/Other.vbp
check "another project" 1 "1 0 1 0"
cmp -s "$app/base.json" "$work/base.updated" ||
  fail "another project: the baseline changed"

# Files that are no baseline of this version: exit 2, nothing written.
# corrupt NAME MESSAGE PYTHON: PYTHON turns `text` (the file) into the bad one.
corrupt() {
  local name=$1 message=$2 code=$3 option
  python3 -c "
import sys
text = open(sys.argv[1], encoding='utf-8').read()
$code
open(sys.argv[2], 'w', encoding='utf-8').write(text)
" "$work/base.updated" "$work/bad.json"
  for option in --baseline --update-baseline; do
    cp "$work/bad.json" "$app/bad.json"
    rm -f "$app/App.ERR"
    zk "$app" "$option" bad.json "$words" App.vbp
    check "$name ($option)" 2
    grep -qF "zenkaro: bad.json: $message" "$work/err" ||
      fail "$name ($option): stderr: $(cat "$work/err")"
    cmp -s "$app/bad.json" "$work/bad.json" || fail "$name: file changed"
    if [ -e "$app/App.ERR" ]; then fail "$name: ran with a broken baseline"; fi
  done
}
corrupt "cut short" "the baseline is not a JSON text (line" \
  "text = text[:len(text) // 2]"
corrupt "other version" \
  "a baseline of format version 2; this program reads version 1" \
  "text = text.replace('\"version\": 1', '\"version\": 2')"
corrupt "entry without count" "baseline entry 1 is not valid" \
  "text = text.replace(',\"count\":1}', '}', 1)"
zk "$app" --baseline missing.json "$words" App.vbp
check "missing baseline" 2
grep -qF "zenkaro: missing.json: cannot read the baseline: " "$work/err" ||
  fail "missing baseline: stderr: $(cat "$work/err")"
zk "$app" --baseline base.json --write-baseline x.json "$words" App.vbp
check "two baseline options" 2

# The sample group: a baseline written from it holds every finding, and the
# result files are those of a run without a baseline.
ex=$work/ex
cp -r "$source_dir/examples" "$ex" && drop_results "$ex"
all=/O1/P1/A1/U1/B1/M1/D1/F1/C1/I1/W1/E1/N1/G1
zk "$ex" "$all" SampleGroup.vbg
check "sample without baseline" 1
cp "$ex/Sample/Sample.ERR" "$work/Sample.ERR"
cp "$ex/Tools/Tools.ERR" "$work/Tools.ERR"
zk "$ex" --write-baseline ci/zenkaro-baseline.json "$all" SampleGroup.vbg
check "write into a missing folder" 2
mkdir "$ex/ci"
zk "$ex" --write-baseline ci/zenkaro-baseline.json "$all" SampleGroup.vbg
check "sample baseline written" 0
grep -qF '"project":"../Sample/Sample.vbp"' "$ex/ci/zenkaro-baseline.json" ||
  fail "sample: project not relative to the baseline's folder"
zk "$ex" --baseline ci/zenkaro-baseline.json --format=gnu "$all" SampleGroup.vbg
check "sample with its baseline" 0
if [ -s "$work/out" ]; then fail "sample: gnu output not empty"; fi
cmp -s "$ex/Sample/Sample.ERR" "$work/Sample.ERR" || fail "sample: Sample.ERR"
cmp -s "$ex/Tools/Tools.ERR" "$work/Tools.ERR" || fail "sample: Tools.ERR"
zk "$ex" --baseline ci/zenkaro-baseline.json "$all/~CSV" SampleGroup.vbg
check "sample with its baseline, CSV" 0

if [ -n "$validator" ]; then
  "$validator" validate --rule-kind "Gh;Sarif" "$work/baseline.sarif" \
    -o "$work/validation.sarif" --log ForceOverwrite > "$work/validation.txt" \
    2>&1 || true
  python3 - "$work/validation.sarif" <<'EOF' || fail "validator"
import json, sys
runs = json.load(open(sys.argv[1]))['runs']
errors = [r for run in runs for r in run.get('results', [])
          if r.get('level') == 'error']
assert not errors, errors
EOF
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures baseline case(s) failed"
  exit 1
fi
