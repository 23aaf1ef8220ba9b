#!/bin/bash
# Builds Zenkaro for Linux (build/linux) and for Windows (build/win64) and runs
# every test: the Linux test binary natively, the Windows one under Wine with
# a Japanese locale (ANSI code page 932) in a headless X server. Nothing
# outside the build folder is changed, apart from the packages that
# setup-deps.sh installs. Exits non-zero when a build or a test fails.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
linux_build="$root/build/linux"
win_build="$root/build/win64"
jobs=$(nproc)

step() { printf '\n=== %s (at %ss)\n' "$*" "$SECONDS"; }

# --- the Wine environment ------------------------------------------------
xvfb_pid=""
wineserver_up=""
wine_env=()

# Runs a command with the Wine variables set (only for that command, so the
# shell itself keeps its own locale).
in_wine_env() { env "${wine_env[@]}" "$@"; }

cleanup() {
  if [ -n "$wineserver_up" ]; then
    in_wine_env wineserver -k >/dev/null 2>&1 || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap cleanup EXIT

# A Japanese glibc locale of our own: Wine takes its ANSI code page from it.
make_locale() {
  local dir="$win_build/locale"
  [ -e "$dir/ja_JP.UTF-8/LC_CTYPE" ] && return 0
  mkdir -p "$dir"
  # localedef reports warnings through its status; the files decide.
  localedef -i ja_JP -f UTF-8 "$dir/ja_JP.UTF-8" ||
    [ -e "$dir/ja_JP.UTF-8/LC_CTYPE" ]
}

# Starts Xvfb on the first free display; sets xvfb_pid and display.
start_xvfb() {
  local n _
  for n in $(seq 90 199); do
    if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; then
      continue
    fi
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp \
      >"$win_build/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
      if [ -S "/tmp/.X11-unix/X$n" ]; then
        display=":$n"
        return 0
      fi
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null || true  # lost a race for the display
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  done
  echo "run-tests: no free X display for Xvfb" >&2
  return 1
}

# Creates the test prefix once: crash dialogs off (a crash then ends the
# test at once), a virtual desktop (no window manager needed).
make_prefix() {
  local prefix="$win_build/wineprefix"
  [ -e "$prefix/.zenkaro-ready" ] && return 0
  rm -rf "$prefix"
  in_wine_env wineboot -i >"$win_build/wineboot.log" 2>&1 || true
  in_wine_env wineserver -w
  [ -e "$prefix/system.reg" ] || { cat "$win_build/wineboot.log" >&2; return 1; }
  in_wine_env wine reg add 'HKCU\Software\Wine\WineDbg' \
    /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
  in_wine_env wine reg add 'HKCU\Software\Wine\Explorer' \
    /v Desktop /d Default /f >/dev/null
  in_wine_env wine reg add 'HKCU\Software\Wine\Explorer\Desktops' \
    /v Default /d 1024x768 /f >/dev/null
  in_wine_env wineserver -w
  touch "$prefix/.zenkaro-ready"
}

# --- the run ---------------------------------------------------------------
step "Packages"
bash "$root/scripts/setup-deps.sh"

failed=()

step "Linux build"
cmake -S "$root" -B "$linux_build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$linux_build" -j "$jobs"

step "Linux tests"
(cd "$linux_build" && ctest --output-on-failure -j "$jobs") ||
  failed+=("Linux tests")

step "SARIF validator on the sample and a generated project"
if validator=$(bash "$root/scripts/sarif-validator.sh"); then
  bash "$root/tests/sarif_test.sh" "$linux_build/zenkaro" "$root" \
    "$validator" || failed+=("SARIF validation")
  # Once more with the SARIF log of a baseline run validated too.
  bash "$root/tests/cli_baseline_test.sh" "$linux_build/zenkaro" "$root" \
    "$validator" || failed+=("SARIF validation with a baseline")
else
  failed+=("SARIF validator install")
fi

step "Formatting, layers, clang-tidy"
bash "$root/scripts/run-static-checks.sh" || failed+=("static checks")

step "Linux tests under ASan and UBSan"
ZENKARO_JOBS="$jobs" bash "$root/scripts/run-sanitizers.sh" ||
  failed+=("sanitizer tests")

step "Windows build"
cmake -S "$root" -B "$win_build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
cmake --build "$win_build" -j "$jobs"

step "Wine"
make_locale
start_xvfb
wine_env=(
  LOCPATH="$win_build/locale" LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
  WINEPREFIX="$win_build/wineprefix" WINEARCH=win64 WINEDEBUG=-all
  "WINEDLLOVERRIDES=mscoree,mshtml=;winemenubuilder.exe=d"
  DISPLAY="$display"
)
wineserver_up=1
make_prefix
in_wine_env wineserver -p
in_wine_env wine cmd /c exit >/dev/null 2>&1

step "Windows tests (Wine)"
(cd "$win_build" && in_wine_env ctest --output-on-failure -j "$jobs") ||
  failed+=("Windows tests")

if [ ${#failed[@]} -gt 0 ]; then
  printf '\nrun-tests: FAILED: %s (%ss)\n' "${failed[*]}" "$SECONDS" >&2
  exit 1
fi
printf '\nrun-tests: all tests passed (%ss)\n' "$SECONDS"
