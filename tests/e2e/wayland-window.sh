#!/usr/bin/env bash
# The window on Wayland, where Qt draws its own title bar: runs the window
# tests given as arguments (a GoogleTest binary and its filter) under a
# headless weston that this script starts and stops. Exits 77 (skipped) where
# weston or Qt's Wayland platform cannot start here.
#   wayland-window.sh <test binary> --gtest_filter=...
set -euo pipefail
work=$(mktemp -d)
chmod 700 "$work"
weston_pid=""
cleanup() {
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
skip() { echo "SKIPPED: $*" >&2; exit 77; }

command -v weston >/dev/null || skip "weston is not installed (scripts/install-deps.sh installs it)"
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
[ -e "$plugins/platforms/libqwayland-generic.so" ] \
    || skip "Qt's Wayland platform is not installed (qt6-wayland)"

export XDG_RUNTIME_DIR="$work"
socket=tarnwick-test
weston --backend=headless-backend.so --socket="$socket" --width=1024 --height=768 \
    --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
    [ -S "$work/$socket" ] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.05
done
[ -S "$work/$socket" ] || skip "weston did not start: $(tail -n 3 "$work/weston.log")"

export WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland
# In a sanitizer build: libwayland-client keeps objects of its own to the end
# and has no frame pointers to tell them apart; leaks of ours are checked by
# the same tests on the offscreen platform.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
unset DISPLAY
"$(dirname "$0")/../support/expect-tests-ran.sh" "$@"
