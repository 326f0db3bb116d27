#!/usr/bin/env bash
# Runs a Windows test program that shows windows: under Wine, on an X display
# and in a Wine prefix of its own (see gui-session.sh).
#   run-gui-test.sh PROGRAM.exe [ARGS...]
set -euo pipefail
work=$(mktemp -d)
source "$(dirname "$0")/gui-session.sh"
trap 'gui_session_stop; rm -rf "$work"' EXIT
gui_session_start
"$wine" "$@" </dev/null
