# Sourced after x-driver.sh by the real-window tests of Tarnwick.exe: Wine
# hands keys to its own active window, which the X display does not tell (its
# keyboard focus stays on one of Wine's X windows), so the focus and the text
# of the focused field are asked of Wine, with focused_field.exe
# ($focused_field; $wine from gui-session.sh). Replaces x-driver's wait_focus
# and type_into_field.

# The foreground window's title, a tab, the text of its focused control.
wine_focus() { WINEDEBUG=-all "$wine" "$focused_field" </dev/null 2>/dev/null | tr -d '\r' || true; }

# Waits until keys typed go to the window that X knows as $1: the one of its
# title is Wine's foreground window.
wait_focus() {
    local title shown=""
    title=$(xdotool getwindowname "$1")
    for _ in $(seq 200); do
        shown=$(wine_focus)
        [ "${shown%%$'\t'*}" = "$title" ] && return 0
        sleep 0.05
    done
    fail "window '$title' did not take the keyboard focus (the foreground window is '${shown%%$'\t'*}')"
}

# Types $1 into the field that has the focus and waits until it holds it.
type_into_field() {
    xdotool type --delay 10 "$1"
    local shown=""
    for _ in $(seq 200); do
        shown=$(wine_focus)
        [ "${shown#*$'\t'}" = "$1" ] && return 0
        sleep 0.05
    done
    fail "the name field holds '${shown#*$'\t'}', not '$1'"
}
