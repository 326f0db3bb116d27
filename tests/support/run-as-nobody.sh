#!/usr/bin/env bash
# Runs a test binary as user nobody when started as root, since root reads and
# writes every file and permission faults cannot show. Otherwise runs it as is.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
    exec "$@"
fi
home=$(mktemp -d)
chown 65534:65534 "$home"
trap 'rm -rf "$home"' EXIT
HOME="$home" TMPDIR="$home" XDG_RUNTIME_DIR="$home" \
    setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
