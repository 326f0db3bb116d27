#!/usr/bin/env bash
# Builds Tarnwick.exe and its tests for 64-bit Windows and runs the tests under
# Wine. One wineserver serves the whole run: started before CTest with every
# standard stream detached (Wine's helpers would otherwise hold CTest's pipes
# open and every test would wait for them), stopped afterwards.
#   scripts/test-windows.sh [CTEST ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-windows-deps.sh
# Real Lua builds for cli.WindowsRealLua (found in their cache when built before).
bash scripts/build-real-lua.sh >/dev/null
cmake --preset windows
if [ -f platform/win32/sources.cmake ]; then
    cmake --build --preset windows
else
    echo "No Win32 window backend yet: building the tests only, not Tarnwick.exe"
    cmake --build --preset windows --target windows_tests
fi

export WINEPREFIX="$PWD/build/windows/wine-prefix"
source tests/windows/wine-session.sh
wine_session_start
trap wine_session_stop EXIT
ctest --preset windows "$@"
