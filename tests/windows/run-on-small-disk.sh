#!/usr/bin/env bash
# Runs a Windows test program under Wine with TARNWICK_SMALL_DISK naming (as
# a Windows path) a 32 KiB tmpfs, mounted in a private mount namespace. The
# prefix's wineserver starts inside that namespace, so that it sees the
# small disk too.
#   run-on-small-disk.sh STATE_FOLDER PROGRAM.exe [ARGS...]
# STATE_FOLDER keeps the Wine prefix from one run to the next.
# Exits 77 (skipped) when it cannot mount (not root, no unshare).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
state=$1
shift
if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null; then
    echo "needs root and unshare to mount a small disk: skipped"
    exit 77
fi
mkdir -p "$state"
mountpoint=$(mktemp -d)
trap 'rmdir "$mountpoint"' EXIT
program=$(realpath "$1")
shift
WINEPREFIX="$state/prefix" unshare -m --propagation private bash -c '
    set -euo pipefail
    mount -t tmpfs -o size=32k tarnwick-small-disk "$1"
    source "$0/wine-session.sh"
    wine_session_start
    trap wine_session_stop EXIT
    export TARNWICK_SMALL_DISK="Z:${1//\//\\}"
    "$0/run-in-wine.sh" "$WINEPREFIX" "${@:2}"
' "$here" "$mountpoint" "$program" "$@"
