#!/bin/bash
# The machine formats on real projects: the sample (examples/) and a
# generated project (bench/gen_project.py). For each, the SARIF log must pass
# the SARIF validator with the GitHub rules (0 errors), and the gnu lines and
# the SARIF results must equal the findings of the .ERR in number and in
# position (file and line). The gnu run is made with /H0 and the SARIF run
# after it with /H1, so the .ERR compared shows physical lines.
# Usage: sarif_test.sh ZENKARO_BINARY SOURCE_DIR VALIDATOR
#   VALIDATOR: the Sarif.Multitool program (scripts/sarif-validator.sh finds
#   or installs it).
set -euo pipefail

zenkaro=$(realpath "$1")
source_dir=$(realpath "$2")
validator=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
all=/O1/P1/A1/U1/B1/M1/D1/F1/C1/I1/W1/E1/N1/G1/~INI
ini=$source_dir/dist/ZENKARO.INI

# check_project NAME FOLDER PROJECT: runs in FOLDER (the paths relative).
check_project() {
  local name=$1 folder=$2 project=$3
  (cd "$folder" &&
   "$zenkaro" --config "$ini" --format=gnu "$all/H0" "$project" \
     > "$work/$name.gnu" || [ $? -eq 1 ]) || { echo "FAIL $name: gnu run"; failures=$((failures + 1)); return; }
  (cd "$folder" &&
   "$zenkaro" --config "$ini" --quiet --format=sarif --output="$work/$name.sarif" \
     "$all/H1" "$project" || [ $? -eq 1 ]) || { echo "FAIL $name: sarif run"; failures=$((failures + 1)); return; }
  "$validator" validate --rule-kind "Gh;Sarif" "$work/$name.sarif" \
    -o "$work/$name.validation.sarif" --log ForceOverwrite > "$work/$name.validation.txt" 2>&1 || true
  if ! python3 "$source_dir/tests/support/check_formats.py" "$folder" "$project" \
      "$work/$name.sarif" "$work/$name.gnu" "$work/$name.validation.sarif"; then
    echo "FAIL $name"
    grep -E ' error ' "$work/$name.validation.txt" | head -20 || true
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

cp -r "$source_dir/examples" "$work/ex"
check_project sample "$work/ex" SampleGroup.vbg
python3 "$source_dir/bench/gen_project.py" "$work/gen" --lines 20000 \
  --findings heavy > /dev/null
gen_vbp=$(cd "$work/gen" && ls *.vbp | head -1)
check_project generated "$work/gen" "$gen_vbp"

if [ "$failures" -ne 0 ]; then
  echo "$failures SARIF case(s) failed"
  exit 1
fi
