#!/usr/bin/env bash
# Installs what the Windows build, its tests and its .zip need on a fresh
# Debian 12 machine: CMake and Ninja, the MinGW-w64 cross compiler and the
# 64-bit Wine that runs the tests. Only missing packages are installed; uses
# sudo when not root.
# Never wine32: this kernel runs no 32-bit programs, and with wine32 present
# /usr/bin/wine picks a loader that fails with "Exec format error".
set -euo pipefail

packages=(
    cmake ninja-build                      # the build itself
    g++-mingw-w64-x86-64-posix mingw-w64   # the cross compiler, binutils and headers
    wine64 wine                            # runs the tests: /usr/lib/wine/wine64
    googletest                             # GoogleTest sources, built for MinGW
    util-linux                             # setpriv and unshare for the fault table
    xvfb xdotool imagemagick openbox       # the real window under Wine (also under a window manager), its screenshots
    python3 lua5.1                         # tarnwick-cli.exe's table and round trip
)

missing=()
for p in "${packages[@]}"; do
    grep -q "install ok installed" <<<"$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" || missing+=("$p")
done

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}"
    as_root apt-get -o DPkg::Lock::Timeout=600 update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi
