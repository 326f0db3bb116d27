#!/usr/bin/env bash
# What `cmake --install` puts on a desktop: the entry named as the window's
# app id, with the icon that it names at every size of the hicolor theme, each
# as large as its folder says.
#   installed-entry.sh <build folder>
set -euo pipefail
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$1" --prefix "$prefix" >/dev/null
entry="$prefix/share/applications/tarnwick.desktop"
[ -f "$entry" ] || fail "no tarnwick.desktop installed"
grep -qx 'Icon=tarnwick' "$entry" || fail "the entry names another icon: $(grep '^Icon=' "$entry")"
for size in 16 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/tarnwick.png"
    [ -f "$icon" ] || fail "no ${size}x${size} icon"
    # A PNG's width and height are the big-endian words at bytes 16 and 20.
    read -r width height < <(od -An -tu1 -j16 -N8 "$icon" \
        | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
    [ "$width x $height" = "$size x $size" ] || fail "the ${size}x${size} icon is $width x $height"
done
echo "installed: tarnwick.desktop and its icon at 16, 32, 48, 64, 128 and 256 pixels"
