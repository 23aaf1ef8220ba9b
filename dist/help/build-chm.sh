#!/bin/bash
# Compiles the help file Zenkaro.chm:  build-chm.sh <this folder> <output.chm>
# The pages are kept as UTF-8 in the repository; the help viewer of Japanese
# Windows reads them in code page 932, so each text file is converted on its
# way into a staging folder beside the output, where chmcmd compiles them.
set -euo pipefail
src=$1
out=$2
stage="$out.stage"
rm -rf "$stage"
mkdir -p "$stage"
for file in "$src"/*.htm "$src"/*.hhp "$src"/*.hhc "$src"/*.hhk "$src"/*.css; do
  iconv -f UTF-8 -t CP932 "$file" >"$stage/$(basename "$file")"
done
(cd "$stage" && chmcmd Zenkaro.hhp >chmcmd.log 2>&1) || {
  cat "$stage/chmcmd.log" >&2
  exit 1
}
mv "$stage/Zenkaro.chm" "$out"
rm -rf "$stage"
