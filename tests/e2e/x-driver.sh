# Sourced by the real-window tests: what they do like a person on an X
# display with no window manager. Needs fail() from the sourcing script.
# Every step waits on what it needs (a window shown, the keyboard focus, the
# text in a field), never for a time.
# (The Windows scripts ask Wine for the focus and a field's text instead:
# wine-driver.sh.)
x_driver_dir=$(dirname "${BASH_SOURCE[0]}")

# Starts Xvfb on a free display (it tells which), logging to $work/xvfb.log;
# exports DISPLAY and XDG_RUNTIME_DIR and leaves the server's pid in xvfb_pid.
start_xvfb() {
    exec 3<> "$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    export DISPLAY=":$(head -n1 "$work/display")" XDG_RUNTIME_DIR="$work"
}

# Waits for a visible window whose name matches $1 and that is not $2; prints its id.
wait_window() {
    for _ in $(seq 300); do
        for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
            [ "$id" != "${2:-}" ] && { echo "$id"; return 0; }
        done
        sleep 0.05
    done
    fail "no window named '$1' appeared"
}
# Waits until no visible window matches $1 but $2.
wait_gone() {
    for _ in $(seq 300); do
        local left=""
        for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
            [ "$id" != "${2:-}" ] && left=$id
        done
        [ -z "$left" ] && return 0
        sleep 0.05
    done
    fail "window '$1' did not close"
}

# Keys go to the window under the pointer (no window manager here): moves the
# pointer to the middle of window $1 and waits until the server has it there.
point_at() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    for _ in $(seq 100); do
        eval "$(xdotool getmouselocation --shell)"
        [ "$WINDOW" = "$1" ] && return 0
        sleep 0.02
    done
    fail "the pointer did not reach window $1"
}

# Waits until keys typed go to window $1: it has the keyboard focus, or no
# window has it (X's pointer-root focus, or the root window's, as when a
# focused window has gone: keys go to the window under the pointer, which
# point_at put there).
wait_focus() {
    local focus="" root
    root=$(xwininfo -root -int | sed -n 's/^xwininfo: Window id: \([0-9]*\).*/\1/p')
    for _ in $(seq 200); do
        focus=$(xdotool getwindowfocus 2>/dev/null || true)
        [ "$focus" = "$1" ] && return 0
        if [ -z "$focus" ] || [ "$focus" = 1 ] || [ "$focus" = "$root" ]; then
            eval "$(xdotool getmouselocation --shell)"
            [ "$WINDOW" = "$1" ] && return 0
        fi
        sleep 0.05
    done
    fail "window $1 did not take the keyboard focus (it is on ${focus:-no window})"
}

# Types $1 into the text field that has the focus and waits until the field
# holds it whole: Shift+Home from its end selects its text, which the toolkit
# makes the PRIMARY selection, read back by read-selection.py; End drops the
# selection again.
type_into_field() {
    xdotool type --delay 10 "$1"
    xdotool key shift+Home
    local held=""
    for _ in $(seq 200); do
        held=$(python3 "$x_driver_dir/read-selection.py" 2>/dev/null || true)
        [ "$held" = "$1" ] && break
        sleep 0.05
    done
    xdotool key End
    [ "$held" = "$1" ] || fail "the name field holds '$held', not '$1'"
}

# Answers the file dialog named like $1: once it has the keyboard focus,
# types the name $2 when given (else takes the one offered) and waits until
# its name field holds it, presses Enter and waits until the dialog is gone.
# (The id is assigned first: a failed wait inside point_at's argument would
# not stop the script.)
answer_file_dialog() {
    local dialog
    dialog=$(wait_window "$1")
    point_at "$dialog"
    wait_focus "$dialog"
    [ $# -lt 2 ] || type_into_field "$2"
    xdotool key Return
    wait_gone "$1"
}

# A pause in the typing, as a user makes after the last prompt of an Open
# before typing on in the window: keys typed on at once, in the same burst,
# are dropped until the typing has paused for 0.45 s.
pause_typing() { sleep 0.6; }

# Save puts the finished file in place in one step: waits until file $1 is
# there, then checks that its bytes (od -An -tx1) are $2.
expect_saved_bytes() {
    for _ in $(seq 100); do [ -f "$1" ] && break; sleep 0.05; done
    [ -f "$1" ] || fail "Save wrote no file"
    local actual
    actual=$(od -An -tx1 "$1")
    [ "$actual" = "$2" ] || fail "saved bytes differ:
expected $2
actual   $actual"
}

# With SCREENSHOTS=<folder>, a picture of window $1 saved as $2. Pictures are
# optional: they need ImageMagick's import, installed by the test command.
if [ -n "${SCREENSHOTS:-}" ] && ! command -v import >/dev/null; then
    echo "SCREENSHOTS is set, but ImageMagick's 'import' is not installed: no pictures are taken" >&2
    SCREENSHOTS=""
fi
shot() {
    [ -n "${SCREENSHOTS:-}" ] || return 0
    eval "$(xdotool getwindowgeometry --shell "$1")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$SCREENSHOTS/$2"
}
