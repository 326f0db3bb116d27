# Sourced by the real-window tests that run the program alone on a private
# Xvfb: a work folder, fail(), the driver's steps, and on exit the program and
# the server stopped and the folder removed. The program's pid goes in app_pid.
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/x-driver.sh"

start_xvfb
unset QT_QPA_PLATFORM
