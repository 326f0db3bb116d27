#!/usr/bin/env bash
# Runs a Windows program under Wine: the emulator CTest and gtest discovery go
# through for the windows preset.
#   run-in-wine.sh PREFIX PROGRAM.exe [ARGS...]
# PREFIX is the test run's own Wine prefix. Start a persistent wineserver
# for it first (scripts/test-windows.sh does, through wine-session.sh): one
# started here would inherit CTest's pipes and keep every test waiting for it.
set -euo pipefail
export WINEPREFIX=$1
shift
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
exec /usr/lib/wine/wine64 "$@"
