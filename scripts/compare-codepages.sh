#!/bin/bash
# Compares the conversions of every code page that sources may be written in
# (kSourceCodePages): the Linux build's (glibc's iconv with corrections) with
# the Windows build's under Wine (Windows' own tables). Both test programs
# write their full descriptions (tests/support/codepage_dump.h) to OUT_DIR;
# the script prints, per code page, both fingerprints and how many lines
# differ, and the first differences. Exits 1 when a code page differs.
# Usage: compare-codepages.sh [OUT_DIR]   (default: a temporary folder)
# Needs build/linux and build/win64 built (scripts/run-tests.sh builds both).
# The fingerprints in tests/codepage_test.cc are the Windows ones printed
# here.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=${1:-$(mktemp -d)}
mkdir -p "$out/linux" "$out/wine"
prefix="$root/build/win64/wineprefix-codepages"
wine_env=(WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all
  "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d")
trap 'env "${wine_env[@]}" wineserver -k >/dev/null 2>&1 || true' EXIT

filter=--gtest_filter=CodePageTest.EveryCodePageConvertsAsWindowsDoes
ZENKARO_CODEPAGE_DUMP="$out/linux" "$root/build/linux/zenkaro_tests" \
  "$filter" >"$out/linux.log" 2>&1 || true
if [ ! -e "$prefix/system.reg" ]; then
  env "${wine_env[@]}" wineboot -i >"$out/wineboot.log" 2>&1 || true
  env "${wine_env[@]}" wineserver -w
fi
ZENKARO_CODEPAGE_DUMP="$out/wine" env "${wine_env[@]}" \
  wine "$root/build/win64/zenkaro_tests.exe" "$filter" >"$out/wine.log" 2>&1 ||
  true

# FNV-1a (64 bits) of a file, as Fingerprint() computes it.
fingerprint() {
  [ -e "$1" ] || { echo missing; return; }
  python3 -c 'import sys
h = 0xCBF29CE484222325
for b in open(sys.argv[1], "rb").read():
    h = ((h ^ b) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
print("0x%016X" % h)' "$1"
}

status=0
for wine_file in "$out"/wine/cp*.txt; do
  name=$(basename "$wine_file" .txt)
  linux_file=$out/linux/$name.txt
  differing=$({ diff "$linux_file" "$wine_file" || true; } | grep -c '^>' ||
    true)
  printf '%-7s windows %s linux %s  %s lines differ\n' "$name" \
    "$(fingerprint "$wine_file")" "$(fingerprint "$linux_file")" "$differing"
  if [ "$differing" != 0 ]; then
    status=1
    { diff "$linux_file" "$wine_file" || true; } | head -20 | sed 's/^/    /'
  fi
done
echo "descriptions in $out (linux/, wine/)"
exit $status
