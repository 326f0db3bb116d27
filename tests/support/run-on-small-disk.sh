#!/usr/bin/env bash
# Runs a test binary with TARNWICK_SMALL_DISK naming a 32 KiB tmpfs, mounted in
# a private mount namespace of its own (needs root). Otherwise runs it as is,
# and the rows that need the small disk skip themselves.
set -euo pipefail
if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null; then
    exec "$@"
fi
mountpoint=$(mktemp -d)
trap 'rmdir "$mountpoint"' EXIT
unshare -m --propagation private sh -c \
    'mount -t tmpfs -o size=32k tarnwick-small-disk "$0" && TARNWICK_SMALL_DISK="$0" exec "$@"' \
    "$mountpoint" "$@"
