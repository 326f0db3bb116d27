# Sourced by the real-window tests: what they do like a person on an X
# display with no window manager. Needs fail() from the sourcing script.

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
