#!/usr/bin/env bash
# Builds Tarnwick.exe and its tests for 64-bit Windows and runs the tests under
# Wine. One wineserver serves the whole run: started before CTest with every
# standard stream detached (Wine's helpers would otherwise hold CTest's pipes
# open and every test would wait for them), stopped afterwards.
#   scripts/test-windows.sh [CTEST ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-windows-deps.sh
cmake --preset windows
cmake --build --preset windows

export WINEPREFIX="$PWD/build/windows/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
stop_wineserver() { /usr/lib/wine/wineserver64 -k </dev/null >/dev/null 2>&1 || true; }
trap stop_wineserver EXIT
/usr/lib/wine/wineserver64 -p </dev/null >/dev/null 2>&1
/usr/lib/wine/wine64 wineboot --init </dev/null >/dev/null 2>&1
ctest --preset windows "$@"
