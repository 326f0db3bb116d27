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
# Now and then Wine fails to start a program at all: it ends at once with an
# error status and no output on either stream. Such a start, and only such, is
# tried once more (tarnwick-cli tells a failed file on standard error alone).
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2; do
    # Standard error passes as it comes, and a copy tells whether there was any.
    set +e
    /usr/lib/wine/wine64 "$@" 2>&1 >"$out" | tee "$err" >&2
    status=${PIPESTATUS[0]}
    set -e
    if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$attempt" -eq 2 ]; then
        cat "$out"
        exit "$status"
    fi
done
