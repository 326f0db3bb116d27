#!/usr/bin/env bash
# The program in a real X window under Xvfb, driven by keys and clicks like a
# user: open a small file, answer Enter (Yes) then Escape (Cancel), save,
# compare the saved bytes, and close the window. With SCREENSHOTS=<folder> it
# also takes pictures of the window and of a prompt.
#   real-window.sh <path to Tarnwick>
set -euo pipefail
program=$1
source "$(dirname "$0")/x-session.sh"

printf '\x41\x03\x00\x00\xc0\x3f\x42\x03\x00\x00\x80\x3f\x44' > "$work/in.lub"
expected=$(printf '\x41\x03\x00\x00\x00\x00\x00\x00\xf8\x3f\x42\x03\x00\x00\x80\x3f\x44' | od -An -tx1)

"$program" >"$work/app.log" 2>&1 &
app_pid=$!
main=$(wait_window '^Tarnwick$')
eval "$(xdotool getwindowgeometry --shell "$main")"
[ "$X,$Y" = "320,246" ] || fail "window at $X,$Y, not 320,246"
shot "$main" window.png

# Open has the focus at start: Enter clicks it.
point_at "$main"
wait_focus "$main"
xdotool key Return
answer_file_dialog '^Open' "$work/in.lub"

# The box stays open from one prompt to the next and only its text changes:
# once it has the focus, the second key, typed at once, answers the second
# prompt (a key typed while an answer is taken waits for the next question).
prompt=$(wait_window '^Replace\?$')
shot "$prompt" prompt.png
point_at "$prompt"
wait_focus "$prompt"
xdotool key Return            # Yes, the default
xdotool key Escape            # Cancel: the rest is copied as it is
wait_gone '^Replace\?$'

# The prompt gone, the window takes clicks again (with no window manager the
# keyboard focus goes to no window: Save is clicked).
point_at "$main"
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + 112 + 37)) $((Y + 48 + 12)) click 1   # Save
answer_file_dialog '^Save' "$work/out.lub"
expect_saved_bytes "$work/out.lub" "$expected"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended early: $(cat "$work/app.log")"

# Closing the window ends the program with status 0 (in a sanitizer build:
# after its leak check).
python3 "$(dirname "$0")/close-window.py" "$main"
for _ in $(seq 600); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not end when its window was closed"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$work/app.log")"
echo "real window: opened, answered Enter and Escape, saved $(stat -c %s "$work/out.lub") bytes as expected, closed"
