#!/usr/bin/env bash
# Runs a Windows program under Wine: the emulator CTest and gtest discovery go
# through for the windows preset.
#   run-in-wine.sh PREFIX PROGRAM.exe [ARGS...]
# PREFIX is the test run's own Wine prefix; TARNWICK_WINEPREFIX, when set,
# takes its place (the rows run as another user or on a small disk bring
# their own). Start a persistent wineserver for the prefix first
# (scripts/test-windows.sh does): a wineserver started here would inherit
# CTest's pipes and keep every test waiting for it.
set -euo pipefail
prefix=${TARNWICK_WINEPREFIX:-$1}
shift
export WINEPREFIX=$prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
exec /usr/lib/wine/wine64 "$@"
