#!/usr/bin/env bash
# The program in a real X window under Xvfb: a typist one and then two Enters
# ahead of four prompts, typing 150 ms apart. The Enters past the last prompt
# must not reach the window, where the focused Open would take them (and a
# second Enter the Open dialog, starting the same file's prompts over); an
# Enter typed once the typing has paused presses Open as always; Save writes
# the series answered.
#   keys-past-prompts.sh <path to Tarnwick>
set -euo pipefail
program=$1
source "$(dirname "$0")/x-session.sh"

# Four candidates of 1.5; all four widened.
python3 -c 'import sys; sys.stdout.buffer.write(b"\x41" + b"\x03\x00\x00\xc0\x3f" * 4 + b"\x42")' >"$work/in.lub"
expected=$(python3 -c 'import sys; sys.stdout.buffer.write(b"\x41" + (b"\x03" + bytes(6) + b"\xf8\x3f") * 4 + b"\x42")' | od -An -tx1)

"$program" >"$work/app.log" 2>&1 &
app_pid=$!
main=$(wait_window '^Tarnwick$')
eval "$(xdotool getwindowgeometry --shell "$main")"
main_x=$X main_y=$Y

no_open_dialog() {
    xdotool search --onlyvisible --name '^Open' >/dev/null 2>&1 \
        && fail "$1: an Enter past the last prompt reached the window and pressed Open" || true
}

# One Open of in.lub answered by $1 Enters 150 ms apart, the first on the
# first prompt; then a pause, an Enter that opens the dialog again (cancelled),
# and Save to $2.
burst_then_pause() {
    local enters=$1 out=$2
    point_at "$main"
    xdotool mousemove $((main_x + 16 + 37)) $((main_y + 48 + 12)) click 1 # Open, which takes the focus
    answer_file_dialog '^Open' "$work/in.lub"
    local prompt
    prompt=$(wait_window '^Replace\?$')
    point_at "$prompt"
    wait_focus "$prompt"
    # shellcheck disable=SC2046 # separate key names
    xdotool key --delay 150 $(printf 'Return %.0s' $(seq "$enters"))
    # The last prompt is gone; the keys past it, had they reached the window,
    # would have opened the Open dialog by now (a second time: within its
    # own settling time the program takes 450 ms).
    wait_gone '^Replace\?$'
    for _ in $(seq 20); do no_open_dialog "$enters Enters for 4 prompts"; sleep 0.05; done
    kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(cat "$work/app.log")"
    # After the pause, Enter presses the focused Open again.
    point_at "$main"
    xdotool key Return
    local dialog
    dialog=$(wait_window '^Open')
    point_at "$dialog"
    wait_focus "$dialog"
    xdotool key Escape
    wait_gone '^Open'
    # Save (no window manager: clicked), and the series answered is what it writes.
    point_at "$main"
    xdotool mousemove $((main_x + 112 + 37)) $((main_y + 48 + 12)) click 1
    answer_file_dialog '^Save' "$out"
    expect_saved_bytes "$out" "$expected"
}

burst_then_pause 5 "$work/one-more.lub"
burst_then_pause 6 "$work/two-more.lub"

python3 "$(dirname "$0")/close-window.py" "$main"
for _ in $(seq 600); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program ended with status $status: $(cat "$work/app.log")"
echo "keys past the prompts: 5 and 6 Enters 150 ms apart for 4 prompts left the series held (saved as answered), an Enter after the pause opened the dialog"
