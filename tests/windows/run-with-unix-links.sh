#!/usr/bin/env bash
# Runs a Windows test program under Wine with TARNWICK_LINK_FOLDER naming (as a
# Windows path) a folder that holds real.lub and link.lub, a Unix symbolic
# link to it, which Wine shows to the program as a plain file. Afterwards the
# link must still be a link and nothing else may be in the folder.
#   run-with-unix-links.sh STATE_FOLDER PROGRAM.exe [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
state=$1
shift
folder="$state/links"
rm -rf "$folder"
mkdir -p "$folder"
printf 'old bytes' >"$folder/real.lub"
ln -s real.lub "$folder/link.lub"
program=$(realpath "$1")
shift
export WINEPREFIX="$state/prefix"
source "$here/wine-session.sh"
wine_session_start
trap wine_session_stop EXIT
status=0
TARNWICK_LINK_FOLDER="Z:${folder//\//\\}" "$here/run-in-wine.sh" "$WINEPREFIX" "$program" "$@" || status=$?
if [ ! -L "$folder/link.lub" ]; then
    echo "[  FAILED  ] link.lub was replaced by a file"
    exit 1
fi
if [ "$(ls -A "$folder" | wc -l)" -ne 2 ]; then
    echo "[  FAILED  ] stray files beside the link: $(ls -A "$folder")"
    exit 1
fi
exit "$status"
