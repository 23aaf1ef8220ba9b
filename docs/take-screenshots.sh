#!/bin/bash
# Takes the window's screenshots in docs/ from a Windows build, under Wine in
# a headless X server with the Japanese locale:
#   bash docs/take-screenshots.sh [windows build folder, default build/win64]
# zenkaro-window.png (before a run), zenkaro-after-run.png (after a run of
# examples/Sample/Sample.vbp, started with Enter) and zenkaro-window-150.png
# (the same window at 144 dpi). Uses a Wine prefix of its own inside the
# build folder; Wine's own caption-button font is copied into it, since
# Debian's Wine does not find it by itself.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build/win64}" && pwd)
work="$build/screenshots"
mkdir -p "$work"

xvfb_pid=""
cleanup() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# The locale (Wine takes its ANSI code page from it) and the X server.
if [ ! -e "$work/locale/ja_JP.UTF-8/LC_CTYPE" ]; then
  mkdir -p "$work/locale"
  localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" || true
fi
for n in $(seq 120 199); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
done
Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -S "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
export DISPLAY=":$n" LOCPATH="$work/locale"
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

if [ ! -e "$WINEPREFIX/system.reg" ]; then
  wineboot -i >"$work/wineboot.log" 2>&1 || true
  wineserver -w
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default \
    /d 1024x768 /f
  wineserver -w
fi
cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"

# The program as a user unpacks it, and the sample project in C:\VB6.
vb6="$WINEPREFIX/drive_c/VB6"
rm -rf "$vb6"
mkdir -p "$vb6/Zenkaro"
cp -r "$root/examples/Sample" "$vb6/"
rm -f "$vb6"/Sample/*.ERR "$vb6"/Sample/*.CSV
cp "$build/Zenkaro.exe" "$build/Zenkaro.chm" "$vb6/Zenkaro/"
# The settings name the sample project (line '""' of the shipped file).
sed 's/^""\r$/"C:\\VB6\\Sample\\Sample.vbp"\r/' "$root/dist/ZENKARO.INI" \
  >"$vb6/Zenkaro/ZENKARO.INI"

desktop=$(printf 'srgb(%s)' "37,111,149")
# Crops a screenshot of the whole desktop to the one window on it.
crop() {
  local box
  box=$(convert "$1" -fill black -fuzz 3% +opaque "$desktop" -trim \
        -format '%wx%h%X%Y' info:)
  convert "$1" -crop "$box" +repage -strip "$2"
}

shoot() {  # dpi, before-file [, after-file]
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
    /d "$1" /f >/dev/null
  wine 'C:\VB6\Zenkaro\Zenkaro.exe' >/dev/null 2>&1 &
  local program=$!
  sleep 6
  import -window root "$work/before.png"
  crop "$work/before.png" "$2"
  if [ -n "${3:-}" ]; then
    xdotool key Return  # the name box has the focus: Enter starts the run
    sleep 5
    import -window root "$work/after.png"
    crop "$work/after.png" "$3"
  fi
  wineserver -k || true
  wait "$program" || true
}

shoot 96 "$root/docs/zenkaro-window.png" "$root/docs/zenkaro-after-run.png"
shoot 144 "$root/docs/zenkaro-window-150.png"
echo "screenshots written to $root/docs"
