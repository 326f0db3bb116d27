#!/usr/bin/env bash
# The program under a window manager (openbox under Xvfb), as desktops show
# it: the framed window's outer size, its client area holding the controls,
# the focus after an invalid offset, and the file dialogs' titles, also with
# the GTK platform theme's native dialogs. With SCREENSHOTS=<folder> it takes
# pictures of the framed window and of a prompt.
# Further arguments are a test binary and its arguments, run in the same
# place with the GTK theme: the prompt's font and layout there.
#   desktop-window.sh <path to Tarnwick> [<test binary> <arguments>...]
set -euo pipefail
program=$1
shift
work=$(mktemp -d)
chmod 700 "$work"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAILED: $*" >&2
    [ ! -s "$work/app.log" ] || { echo "the program said:"; grep -v dconf "$work/app.log"; } >&2
    exit 1
}
source "$(dirname "$0")/x-driver.sh"
command -v openbox >/dev/null || { echo "SKIPPED: openbox is not installed" >&2; exit 77; }

start_xvfb
pids+=("$xvfb_pid")
unset QT_QPA_PLATFORM QT_QPA_PLATFORMTHEME
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
xdpyinfo >/dev/null 2>&1 || fail "cannot connect to the X server at $DISPLAY"
openbox >"$work/openbox.log" 2>&1 &
openbox_pid=$!
pids+=("$openbox_pid")
for _ in $(seq 200); do grep -q 'window id #' <<<"$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)" && break; sleep 0.05; done
kill -0 "$openbox_pid" 2>/dev/null && grep -q 'window id #' <<<"$(xprop -root _NET_SUPPORTING_WM_CHECK)" \
    || fail "openbox did not start on $DISPLAY ($(kill -0 "$openbox_pid" 2>/dev/null && echo running || echo ended);" \
            "root says: $(xprop -root _NET_SUPPORTING_WM_CHECK 2>&1)): $(cat "$work/openbox.log")"

# Left, right, top and bottom of the frame that openbox draws around $1.
frame_of() {
    for _ in $(seq 100); do
        grep -q '=' <<<"$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null)" && break
        sleep 0.05
    done
    xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep '=' | sed 's/.*= //; s/,//g' || echo "0 0 0 0"
}
# The framed window on the root window: "<width>x<height>+<x>+<y>".
framed_geometry() {
    local info x y width height left right top bottom
    info=$(xwininfo -id "$1")
    x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    width=$(sed -n 's/.*Width: *//p' <<<"$info")
    height=$(sed -n 's/.*Height: *//p' <<<"$info")
    read -r left right top bottom <<<"$(frame_of "$1")"
    echo "$((width + left + right))x$((height + top + bottom))+$((x - left))+$((y - top))"
}
shot() {
    [ -n "${SCREENSHOTS:-}" ] || return 0
    sleep 0.3 # pictures only: a window's painting has no end that X tells
    import -window root -crop "$(framed_geometry "$1")" +repage "$SCREENSHOTS/$2"
}
# Makes $1 the active window and waits until the window manager says it is.
activate() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
    wait_active "$1"
}
wait_active() {
    for _ in $(seq 200); do
        [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0
        sleep 0.05
    done
    fail "window $1 did not become active"
}

# An Enter typed ahead that reached the window would have pressed Open: no
# Open dialog now, nor by the time the keys typed after it (Tab, Enter: Save)
# have been handled, which the Save dialog shows. Prints the Save dialog's id.
no_open_pressed() {
    xdotool search --onlyvisible --name '^Open$' >/dev/null 2>&1 \
        && fail "an Enter typed ahead reached the window and pressed Open" || true
}
save_dialog_unless_open() {
    local ids
    for _ in $(seq 300); do
        no_open_pressed
        ids=$(xdotool search --onlyvisible --name '^Save As$' 2>/dev/null || true)
        [ -n "$ids" ] && { echo "${ids%%$'\n'*}"; return 0; }
        sleep 0.05
    done
    fail "no window named '^Save As' appeared"
}

start() {
    "$@" >>"$work/app.log" 2>&1 &
    app_pid=$!
    pids+=("$app_pid")
}
# Ends the program and waits until it is gone: else its window, still shown,
# could be taken for that of the next start.
stop() {
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
}

# The framed window: the designed outer size where the frame leaves room for
# the controls' extent, and never less than that extent.
start "$program"
main=$(wait_window '^Tarnwick$')
[ "$(frame_of "$main")" != "0 0 0 0" ] \
    || fail "openbox framed no window: $(kill -0 "$openbox_pid" 2>&1 || echo it ended) $(cat "$work/openbox.log")"
# The frame is told after mapping, and the window fitted to it: waits until
# the window stands framed where designed (checked below whichever way it ends).
for _ in $(seq 100); do
    [ "$(framed_geometry "$main")" = "200x105+320+246" ] && break
    sleep 0.05
done
# The desktop entry names the window's X class, so that docks group the two.
entry_class=$(sed -n 's/^StartupWMClass=//p' "$(dirname "$0")/../../app/resources/tarnwick.desktop")
window_class=$(xprop -id "$main" WM_CLASS | sed 's/^.*, "\(.*\)"$/\1/')
[ -n "$entry_class" ] && [ "$entry_class" = "$window_class" ] \
    || fail "the entry's StartupWMClass is '$entry_class', the window's class '$window_class'"
eval "$(xdotool getwindowgeometry --shell "$main")"
framed=$(framed_geometry "$main")
echo "client ${WIDTH}x${HEIGHT}, framed $framed, frame $(frame_of "$main")"
[ "$WIDTH" -ge 192 ] && [ "$HEIGHT" -ge 78 ] || fail "client area ${WIDTH}x${HEIGHT} is below 192x78"
if [ "$WIDTH" -gt 192 ] && [ "$HEIGHT" -gt 78 ]; then
    [ "$framed" = "200x105+320+246" ] || fail "framed $framed, not 200x105 at 320,246"
fi
shot "$main" window.png

# A prompt, for the picture.
if [ -n "${SCREENSHOTS:-}" ]; then
    printf '\x41\x03\x00\x00\xc0\x3f\x42' >"$work/in.lub"
    activate "$main"
    xdotool key Return
    dialog=$(wait_window '^Open$')
    activate "$dialog"
    type_into_field "$work/in.lub"
    xdotool key Return
    prompt=$(wait_window '^Replace\?$')
    shot "$prompt" prompt.png
    activate "$prompt"
    xdotool key Escape
fi
stop

# After an invalid offset the error box hands the focus back to the offset
# field with its text selected: the correction typed at once makes the next
# Open valid. Were the focus on Open, Tab and Enter would press Save instead.
printf '\x41\x03\x00\x00\xc0\x3f\x42' >"$work/in.lub"
start "$program"
main=$(wait_window '^Tarnwick$')
activate "$main"
xdotool key Tab Tab        # from Open over Save to the offset field, selecting its text
xdotool type x
xdotool key Tab Return     # Open
dialog=$(wait_window '^Open$')
activate "$dialog"
type_into_field "$work/in.lub"
xdotool key Return
error=$(wait_window '^Tarnwick$' "$main") # the error box, titled as the application
activate "$error"
xdotool key Return         # OK
wait_gone '^Tarnwick$' "$main"
wait_active "$main"        # keys typed from here reach the main window
xdotool type 0             # replaces the selected 'x'
xdotool key Tab Return     # Open again, from the offset field
dialog=$(wait_window '^Open$')
activate "$dialog"
type_into_field "$work/in.lub"
xdotool key Return
prompt=$(wait_window '^Replace\?$')
activate "$prompt"
xdotool key Escape
stop

# Keys typed ahead: 30 prompts answered by 30 Enters typed in one burst. The
# prompts keep the activation from one to the next, so that every Enter
# answers one and none reaches the window, where Enter would press Open.
python3 -c 'import sys; sys.stdout.buffer.write(b"\x41" + b"\x03\x00\x00\xc0\x3f" * 30 + b"\x42")' >"$work/burst.lub"
expected=$(python3 -c 'import sys; sys.stdout.buffer.write(b"\x41" + (b"\x03" + bytes(6) + b"\xf8\x3f") * 30 + b"\x42")' | od -An -tx1)
start "$program"
main=$(wait_window '^Tarnwick$')
activate "$main"
xdotool key Return # Open has the focus
dialog=$(wait_window '^Open$')
activate "$dialog"
type_into_field "$work/burst.lub"
xdotool key Return
prompt=$(wait_window '^Replace\?$')
activate "$prompt"
# shellcheck disable=SC2046 # thirty separate key names
xdotool key --delay 5 $(printf 'Return %.0s' $(seq 30))
for _ in $(seq 1200); do xdotool search --onlyvisible --name '^Replace\?$' >/dev/null 2>&1 || break; sleep 0.05; done
xdotool search --onlyvisible --name '^Replace\?$' >/dev/null 2>&1 && fail "prompts left after 30 Enters"
no_open_pressed
activate "$main"
pause_typing
xdotool key Tab Return # Save, from Open
dialog=$(save_dialog_unless_open)
activate "$dialog"
type_into_field "$work/burst-out.lub"
xdotool key Return
for _ in $(seq 100); do [ -f "$work/burst-out.lub" ] && break; sleep 0.05; done
[ "$(od -An -tx1 "$work/burst-out.lub" 2>/dev/null)" = "$expected" ] \
    || fail "30 Enters did not widen all 30 candidates: $(od -An -tx1 "$work/burst-out.lub" 2>&1 | head -3)"
stop

# The GTK platform theme's native dialogs carry the titles too.
start env QT_QPA_PLATFORMTHEME=gtk3 "$program"
main=$(wait_window '^Tarnwick$')
activate "$main"
xdotool key Return # Open has the focus
dialog=$(wait_window '^Open$')
activate "$dialog"
xdotool key Escape
wait_gone '^Open$'
activate "$main"
xdotool key Tab Return # Save
wait_window '^Save As$' >/dev/null
kill -0 "$app_pid" 2>/dev/null || fail "the program ended early: $(cat "$work/app.log")"
stop

# In a sanitizer build: GTK keeps objects of its own to the end, allocated by
# glib without frame pointers; leaks of ours are checked by the same tests on
# the offscreen platform.
if [ $# -gt 0 ]; then
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=gtk3 \
        "$(dirname "$0")/../support/expect-tests-ran.sh" "$@" 2>&1 \
        | grep -v dconf || fail "the tests under the GTK theme"
fi
echo "desktop window: framed $framed; 30 prompts answered by 30 Enters typed ahead; the offset corrected at once after its error; file dialogs titled Open and Save As under the GTK theme"
