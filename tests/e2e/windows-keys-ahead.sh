#!/usr/bin/env bash
# Tarnwick.exe under Wine with a window manager (openbox under Xvfb; Wine's
# windows managed, so that keys go to the window that has the focus, as on
# a desktop): 30 Enters typed in one burst on the first prompt of an Open
# answer its 30 prompts. The prompt keeps the activation from one candidate to
# the next, so that no Enter is lost in between and none reaches the window,
# where Enter would press Open. Then Enters one and two past the last of 7
# prompts, typed 150 ms apart, do not reach it either.
#   windows-keys-ahead.sh <path to Tarnwick.exe> <path to prompt_text.exe> <path to focused_field.exe>
set -euo pipefail
program=$(readlink -f "$1")
prompt_text=$(readlink -f "$2")
focused_field=$(readlink -f "$3")
fail() { echo "FAILED: $*" >&2; exit 1; }
command -v openbox >/dev/null || { echo "SKIPPED: openbox is not installed (bash scripts/install-deps.sh)" >&2; exit 77; }
source "$(dirname "$0")/x-driver.sh"
source "$(dirname "$0")/wine-driver.sh"

work=$(mktemp -d)
app_pid=""
openbox_pid=""
source "$(dirname "$0")/../windows/gui-session.sh"
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    gui_session_stop
    [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
gui_session_start || exit 1
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d Y /f </dev/null >/dev/null 2>&1
openbox >"$work/openbox.log" 2>&1 &
openbox_pid=$!
for _ in $(seq 200); do grep -q 'window id #' <<<"$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)" && break; sleep 0.05; done
kill -0 "$openbox_pid" 2>/dev/null || fail "openbox did not start: $(cat "$work/openbox.log")"

# Keys go to the focused window here: $1 activated, once it has the focus.
activate() {
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
    wait_focus "$1"
}
# Openbox names its check window before it manages new windows: the window
# is managed once openbox has told it the frame it draws round it.
wait_framed() {
    for _ in $(seq 200); do
        grep -q '=' <<<"$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null)" && return 0
        sleep 0.05
    done
    fail "openbox did not manage window $1: $(cat "$work/openbox.log")"
}
windows_path() { local p=$1; echo "Z:${p//\//\\}"; }
# The text of the prompt asking question number $1 of its Open, once it is asked.
wait_prompt_text() {
    local shown=""
    for _ in $(seq 300); do
        shown=$(WINEDEBUG=-all "$wine" "$prompt_text" </dev/null 2>/dev/null | tr -d '\r') || shown=""
        [ "${shown%% *}" = "$1" ] && { echo "${shown#* }"; return 0; }
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(cat "$work/app.log")"
        sleep 0.05
    done
    fail "prompt $1 was not asked (the prompt shows: ${shown:-nothing})"
}

python3 -c 'import sys; sys.stdout.buffer.write(b"\x41" + b"\x03\x00\x00\xc0\x3f" * 30 + b"\x42")' >"$work/burst.lub"
expected=$(python3 -c 'import sys; sys.stdout.buffer.write(b"\x41" + (b"\x03" + bytes(6) + b"\xf8\x3f") * 30 + b"\x42")' | od -An -tx1)

"$wine" "$program" </dev/null >"$work/app.log" 2>&1 &
app_pid=$!
main=$(wait_window '^Tarnwick$')
wait_framed "$main"
activate "$main"
xdotool key Return # Open has the focus
dialog=$(wait_window '^Open$')
activate "$dialog"
type_into_field "$(windows_path "$work/burst.lub")"
xdotool key Return
text=$(wait_prompt_text 1)
case "$text" in "Replace 0x00000001 : 1.50000000 "*) ;; *) fail "the first prompt reads: $text" ;; esac
activate "$(wait_window '^Replace\?$')"
# shellcheck disable=SC2046 # thirty separate key names
xdotool key --delay 5 $(printf 'Return %.0s' $(seq 30))
for _ in $(seq 1200); do xdotool search --onlyvisible --name '^Replace\?$' >/dev/null 2>&1 || break; sleep 0.05; done
xdotool search --onlyvisible --name '^Replace\?$' >/dev/null 2>&1 \
    && fail "prompts left after 30 Enters (the prompt shows: $(WINEDEBUG=-all "$wine" "$prompt_text" </dev/null 2>/dev/null))"
# An Enter typed ahead that reached the window would have pressed Open: no
# Open dialog now, nor by the time the keys typed after it (Tab, Enter: Save)
# have been handled, which the Save dialog shows.
no_open_pressed() {
    xdotool search --onlyvisible --name '^Open$' >/dev/null 2>&1 \
        && fail "an Enter typed ahead reached the window and pressed Open" || true
}
no_open_pressed
activate "$main"
pause_typing
xdotool key Tab Return # Save, from Open
dialog=""
for _ in $(seq 300); do
    no_open_pressed
    dialog=$(xdotool search --onlyvisible --name '^Save' 2>/dev/null || true)
    [ -n "$dialog" ] && break
    sleep 0.05
done
[ -n "$dialog" ] || fail "no window named '^Save' appeared"
dialog=${dialog%%$'\n'*}
activate "$dialog"
type_into_field "$(windows_path "$work/burst-out.lub")"
xdotool key Return
expect_saved_bytes "$work/burst-out.lub" "$expected"

# A typist one and then two Enters past the last of 7 prompts, typing 150 ms
# apart: the Enters past it must not reach the window (the 8th would press
# Open, the 9th take the same file again and start its prompts over), an
# Enter once the typing has paused presses Open as always, and Save writes
# the series answered. Each round begins from Save, focused by the last.
python3 -c 'import sys; sys.stdout.buffer.write(b"\x41" + b"\x03\x00\x00\xc0\x3f" * 7 + b"\x42")' >"$work/seven.lub"
seven=$(python3 -c 'import sys; sys.stdout.buffer.write(b"\x41" + (b"\x03" + bytes(6) + b"\xf8\x3f") * 7 + b"\x42")' | od -An -tx1)
past_the_last_prompt() {
    local enters=$1 out=$2
    activate "$main"
    xdotool key shift+Tab Return # Open, from Save
    dialog=$(wait_window '^Open$')
    activate "$dialog"
    type_into_field "$(windows_path "$work/seven.lub")"
    xdotool key Return
    wait_prompt_text 1 >/dev/null
    activate "$(wait_window '^Replace\?$')"
    # shellcheck disable=SC2046 # separate key names
    xdotool key --delay 150 $(printf 'Return %.0s' $(seq "$enters"))
    for _ in $(seq 300); do xdotool search --onlyvisible --name '^Replace\?$' >/dev/null 2>&1 || break; sleep 0.05; done
    xdotool search --onlyvisible --name '^Replace\?$' >/dev/null 2>&1 && fail "$enters Enters left prompts of 7"
    # Had a key past the prompts reached the window, the dialog would be
    # there by now (twice the settling time the program takes).
    for _ in $(seq 20); do no_open_pressed; sleep 0.05; done
    xdotool key Return # after the pause: Open, focused again
    dialog=$(wait_window '^Open$')
    activate "$dialog"
    xdotool key Escape
    wait_gone '^Open$'
    activate "$main"
    xdotool key Tab Return # Save, from Open
    dialog=$(wait_window '^Save')
    activate "$dialog"
    type_into_field "$(windows_path "$out")"
    xdotool key Return
    expect_saved_bytes "$out" "$seven"
}
past_the_last_prompt 8 "$work/eight-enters.lub"
past_the_last_prompt 9 "$work/nine-enters.lub"

activate "$main"
xdotool key alt+F4
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program ended with $status: $(cat "$work/app.log")"
echo "windows keys typed ahead: 30 prompts answered by 30 Enters typed in one burst under openbox, none reaching the window; the saved file has all 30 constants widened; 8 and 9 Enters 150 ms apart for 7 prompts left the series held and saved, an Enter after the pause opened the dialog"
