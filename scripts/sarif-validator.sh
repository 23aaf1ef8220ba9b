#!/bin/bash
# Prints the path of the SARIF validator (npm package @microsoft/sarif-multitool),
# installing it into build/npm when it is not there yet. The package's own
# launcher passes its arguments through a shell, which splits
# --rule-kind "Gh;Sarif" at the ";", so the tests run the native program it
# launches.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
prefix=$root/build/npm
tool=$prefix/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool
if [ ! -x "$tool" ]; then
  mkdir -p "$prefix"
  npm install --prefix "$prefix" --no-audit --no-fund \
    @microsoft/sarif-multitool >&2
fi
[ -x "$tool" ] || { echo "sarif-validator: $tool missing" >&2; exit 1; }
echo "$tool"
