#!/bin/bash
# Installs what building and testing Zenkaro needs on Debian 12 (as root).
#   setup-deps.sh           everything: both builds, Wine, the headless X server
#   setup-deps.sh --linux   only what the Linux program and its tests need
# Installs nothing, and needs no root, when every package is there already.
set -euo pipefail

linux_packages=(build-essential cmake make googletest python3 clang-format
                clang-tidy nlohmann-json3-dev time)
# The SARIF validator the tests run is an npm package (scripts/
# sarif-validator.sh installs it into build/npm); Node.js and npm come from
# Debian unless some other installation is there already.
if ! command -v npm >/dev/null 2>&1; then
  linux_packages+=(nodejs npm)
fi
windows_packages=(g++-mingw-w64-x86-64 wine64 wine xvfb xauth locales
                  fonts-ipafont-gothic fp-utils)

case "${1:-}" in
  "") packages=("${linux_packages[@]}" "${windows_packages[@]}") ;;
  --linux) packages=("${linux_packages[@]}") ;;
  *) echo "usage: $0 [--linux]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null |
      grep -q '^install ok installed$'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "setup-deps: run as root to install: ${missing[*]}" >&2
  exit 1
fi

echo "setup-deps: installing ${missing[*]}"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
export DEBIAN_FRONTEND=noninteractive
if ! { apt-get update -q &&
       apt-get install -y -q -o Dpkg::Use-Pty=0 "${missing[@]}"; } \
    >"$log" 2>&1; then
  cat "$log" >&2
  echo "setup-deps: apt-get failed" >&2
  exit 1
fi
