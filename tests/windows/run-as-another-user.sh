#!/usr/bin/env bash
# Runs a Windows test program under Wine as user nobody, with a HOME and a
# Wine prefix of its own that it owns, since as root Wine ignores the
# read-only attribute and every access right.
#   run-as-another-user.sh STATE_FOLDER PROGRAM.exe [ARGS...]
# STATE_FOLDER keeps that HOME and prefix from one run to the next.
# Exits 77 (skipped) when not started as root.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
state=$1
shift
if [ "$(id -u)" -ne 0 ]; then
    echo "needs root to become another user: skipped"
    exit 77
fi
mkdir -p "$state/home"
chown 65534:65534 "$state" "$state/home"
program=$(realpath "$1")
shift
HOME="$state/home" TMPDIR="$state/home" WINEPREFIX="$state/prefix" \
    setpriv --reuid=65534 --regid=65534 --clear-groups \
    bash -c '
        set -euo pipefail
        source "$0/wine-session.sh"
        wine_session_start
        trap wine_session_stop EXIT
        "$0/run-in-wine.sh" "$WINEPREFIX" "$@"
    ' "$here" "$program" "$@"
