# Sourced by the tests that show windows under Wine: an X display of their own
# (Xvfb) and a Wine prefix of their own with a persistent wineserver, every
# standard stream of Wine's helpers detached so that CTest sees the test end.
# Windows are unmanaged (no window manager here): a closed box then costs no
# wait for one. Needs $work, a folder the caller removes; call gui_session_stop
# on exit.
wine=${WINE:-/usr/lib/wine/wine64}
wineserver=${WINESERVER:-/usr/lib/wine/wineserver}
gui_session_xvfb_pid=""

gui_session_start() {
    local tool
    for tool in Xvfb xdotool "$wine" "$wineserver"; do
        command -v "$tool" >/dev/null || { echo "FAILED: $tool is missing (bash scripts/install-windows-deps.sh)" >&2; return 1; }
    done
    # Xvfb picks a free display and tells which.
    exec 3<> "$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp </dev/null >"$work/xvfb.log" 2>&1 &
    gui_session_xvfb_pid=$!
    local _
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
    [ -s "$work/display" ] || { echo "FAILED: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; return 1; }
    export DISPLAY=":$(head -n1 "$work/display")"

    export WINEPREFIX="$work/prefix" WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
    mkdir -p "$WINEPREFIX"
    "$wineserver" -p </dev/null >"$work/wineserver.log" 2>&1 \
        || { echo "FAILED: wineserver did not start: $(cat "$work/wineserver.log")" >&2; return 1; }
    "$wine" wineboot --init </dev/null >"$work/wineboot.log" 2>&1 \
        || { echo "FAILED: wineboot: $(cat "$work/wineboot.log")" >&2; return 1; }
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
}

gui_session_stop() {
    [ -n "${WINEPREFIX:-}" ] && "$wineserver" -k </dev/null >/dev/null 2>&1 || true
    [ -n "$gui_session_xvfb_pid" ] && kill "$gui_session_xvfb_pid" 2>/dev/null || true
}
