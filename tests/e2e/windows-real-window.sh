#!/usr/bin/env bash
# Tarnwick.exe in a real window under Wine and Xvfb, driven by keys like a
# user: Tab to the offset field and type an offset, Open a file through the
# dialog, answer Enter (Yes) on the first prompt and Escape (Cancel) on the
# second, Save through the dialog and compare the saved bytes; then an offset
# that is no number must give the error box after the file is chosen, a second
# Save must replace the file with the same bytes without a question, and
# Alt+F4 must end the program without one. Last, the window at 144 dpi and
# the prompt's decimal comma under a German locale. (Keys typed ahead of the
# prompts: windows-keys-ahead.sh.)
# With SCREENSHOTS=<folder> it also takes pictures of the window, a prompt and
# the error box (needs ImageMagick's import).
#   windows-real-window.sh <path to Tarnwick.exe> <path to prompt_text.exe> <path to focused_field.exe>
set -euo pipefail
program=$(readlink -f "$1")
prompt_text=$(readlink -f "$2")
focused_field=$(readlink -f "$3")
fail() { echo "FAILED: $*" >&2; exit 1; }
source "$(dirname "$0")/x-driver.sh"
source "$(dirname "$0")/wine-driver.sh"

work=$(mktemp -d)
app_pid=""
source "$(dirname "$0")/../windows/gui-session.sh"
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    gui_session_stop
    rm -rf "$work"
}
trap cleanup EXIT
gui_session_start || exit 1

# Wine's message boxes (the error box) log their text as they open: the script
# reads what each box says there, since Wine shows successive boxes in one X
# window. The prompt stays one window from one candidate to the next: its
# text and the number of its question are read by prompt_text.exe.
export WINEDEBUG=-all,+msgbox

boxes_opened() { grep -c 'MSGBOX_OnInit' "$work/app.log" || true; }
# Waits until message box number $1 has opened; prints its text.
wait_box_text() {
    for _ in $(seq 300); do
        if [ "$(boxes_opened)" -ge "$1" ]; then
            grep 'MSGBOX_OnInit' "$work/app.log" | sed -n "$1p" | sed 's/^.*MSGBOX_OnInit L"//; s/"$//'
            return 0
        fi
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(cat "$work/app.log")"
        sleep 0.05
    done
    fail "message box $1 did not open"
}
# Waits until the prompt asks question number $1 of its Open; prints its text.
wait_prompt_text() {
    local shown
    for _ in $(seq 300); do
        shown=$(WINEDEBUG=-all "$wine" "$prompt_text" </dev/null 2>/dev/null | tr -d '\r') || shown=""
        if [ "${shown%% *}" = "$1" ]; then
            echo "${shown#* }"
            return 0
        fi
        kill -0 "$app_pid" 2>/dev/null || fail "the program ended: $(cat "$work/app.log")"
        sleep 0.05
    done
    fail "prompt $1 was not asked (the prompt shows: ${shown:-nothing})"
}
windows_path() { local p=$1; echo "Z:${p//\//\\}"; }

# Three tags: at 1 (not past the offset 1), at 7 (Yes: 1.0 widened) and at 13
# (Cancel: it and the rest copied as they are).
printf '\x41\x03\x00\x00\xc0\x3f\x42\x03\x00\x00\x80\x3f\x43\x03\x00\x00\x20\xc0\x44' > "$work/in.lub"
expected=$(printf '\x41\x03\x00\x00\xc0\x3f\x42\x03\x00\x00\x00\x00\x00\x00\xf0\x3f\x43\x03\x00\x00\x20\xc0\x44' | od -An -tx1)

"$wine" "$program" </dev/null >"$work/app.log" 2>&1 &
app_pid=$!
main=$(wait_window '^Tarnwick$')
eval "$(xdotool getwindowgeometry --shell "$main")"
[ "$X,$Y" = "320,246" ] || fail "window at $X,$Y, not 320,246"
[ "${WIDTH}x$HEIGHT" = "200x105" ] || fail "window of ${WIDTH}x$HEIGHT, not 200x105"
shot "$main" windows-window.png

# Open has the focus: two Tabs reach the offset field (its text selected),
# one more wraps round to Open, and Enter clicks it.
point_at "$main"
xdotool key Tab Tab
xdotool type --delay 20 "1"
xdotool key Tab Return
answer_file_dialog '^Open$' "$(windows_path "$work/in.lub")"

text=$(wait_prompt_text 1)
case "$text" in "Replace 0x00000007 : 1.00000000 "*) ;; *) fail "first prompt reads: $text" ;; esac
case "$text" in *'\r\n03  00  00  80  3F  43  03  00\r\n'*) ;; *) fail "first prompt's dump: $text" ;; esac
prompt=$(wait_window '^Replace\?$')
shot "$prompt" windows-prompt.png
point_at "$prompt"
xdotool key Return            # Yes, the default
text=$(wait_prompt_text 2)
case "$text" in "Replace 0x0000000D : -2.50000000 "*) ;; *) fail "second prompt reads: $text" ;; esac
prompt=$(wait_window '^Replace\?$')
point_at "$prompt"
xdotool key Escape            # Cancel: the rest is copied as it is
wait_gone '^Replace\?$'

# The focus is back on Open: Tab to Save and Enter.
point_at "$main"
pause_typing
xdotool key Tab Return
answer_file_dialog '^Save' "$(windows_path "$work/out.lub")"
expect_saved_bytes "$work/out.lub" "$expected"
[ "$(boxes_opened)" -eq 0 ] || fail "$(boxes_opened) message boxes opened beside the prompts"

# An offset that is no number: the error box comes once the file is chosen
# (the dialog offers the last one again, Enter takes it), titled with the
# application's title, and the window stays usable.
point_at "$main"
xdotool key Tab            # from Save to the offset field
xdotool type --delay 20 "abc"
xdotool key Tab Return     # Open
answer_file_dialog '^Open$'
text=$(wait_box_text 1)
[ "$text" = "'abc' is not a valid integer value." ] || fail "error box reads: $text"
box=$(wait_window '^Tarnwick$' "$main")
shot "$box" windows-error.png
point_at "$box"
xdotool key Return
wait_gone '^Tarnwick$' "$main"

# After the error the focus is in the offset field with its text selected:
# the correction replaces it. The failed Open gave up nothing: Save again,
# over a file that now holds something else, writes the same bytes; the
# dialog offers the last name and asks nothing before replacing it.
printf 'other' > "$work/out.lub"
point_at "$main"
xdotool type --delay 20 "1"
xdotool key Tab Tab Return # from the offset field past Open to Save
answer_file_dialog '^Save'
for _ in $(seq 100); do [ "$(od -An -tx1 "$work/out.lub")" = "$expected" ] && break; sleep 0.05; done
[ "$(od -An -tx1 "$work/out.lub")" = "$expected" ] || fail "the second Save wrote $(od -An -tx1 "$work/out.lub")"
[ "$(boxes_opened)" -eq 1 ] || fail "Save asked before replacing the file"

# Alt+F4 ends the program at once, asking nothing about the result.
point_at "$main"
xdotool key alt+F4
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the program ended with $status: $(cat "$work/app.log")"
[ "$(boxes_opened)" -eq 1 ] || fail "a box opened on closing"

# At 144 dpi the window and its layout grow by half; the place stays. Under
# a German locale the prompt shows a decimal comma.
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f </dev/null >/dev/null 2>&1
german=""
grep -qi '^de_DE\.utf-\?8$' <<<"$(locale -a 2>/dev/null)" && german=de_DE.UTF-8
[ -n "$german" ] || echo "decimal comma not checked: the de_DE.UTF-8 locale is not installed (bash scripts/install-deps.sh)"
# The helpers started from here on (focused_field.exe, prompt_text.exe) run
# in the same locale: one started in another changes the one the program
# formats its numbers with (Wine keeps the user's locale in the prefix).
export LC_ALL=${german:-C.UTF-8}
"$wine" "$program" </dev/null >"$work/app.log" 2>&1 &
app_pid=$!
main=$(wait_window '^Tarnwick$')
eval "$(xdotool getwindowgeometry --shell "$main")"
[ "$X,$Y,${WIDTH}x$HEIGHT" = "320,246,300x158" ] || fail "at 144 dpi the window is ${WIDTH}x$HEIGHT at $X,$Y, not 300x158 at 320,246"
shot "$main" windows-window-144dpi.png
if [ -n "$german" ]; then
    point_at "$main"
    xdotool key Return
    dialog=$(wait_window '.' "$main") # titled in German
    point_at "$dialog"
    wait_focus "$dialog"
    type_into_field "$(windows_path "$work/in.lub")"
    xdotool key Return
    text=$(wait_prompt_text 1)
    case "$text" in "Replace 0x00000001 : 1,50000000 "*) ;; *) fail "German prompt reads: $text" ;; esac
    prompt=$(wait_window '^Replace\?$')
    point_at "$prompt"
    xdotool key Escape
    wait_gone '^Replace\?$'
    pause_typing
fi
point_at "$main"
xdotool key alt+F4
wait "$app_pid" || fail "the program ended with $? at 144 dpi"
app_pid=""

echo "windows real window: offset typed, opened, answered Enter and Escape, saved $(stat -c %s "$work/out.lub") bytes as expected; the error box read its text; saved again over another file without a question; Alt+F4 ended the program; laid out at 144 dpi${german:+, with a decimal comma under $german}"
