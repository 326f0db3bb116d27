#!/usr/bin/env python3
"""Prints the X PRIMARY selection (the text last selected in any window) as
UTF-8, or nothing when no window owns it: what a text field holds once its
text is selected, read with no accessibility layer (xdotool has no command
for it, and no clipboard tool is needed).

    read-selection.py
"""
import ctypes
import sys
import time


class SelectionEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("requestor", ctypes.c_ulong),
        ("selection", ctypes.c_ulong),
        ("target", ctypes.c_ulong),
        ("property", ctypes.c_ulong),
        ("time", ctypes.c_ulong),
    ]


class Event(ctypes.Union):
    # XEvent is a union padded to 24 longs.
    _fields_ = [("type", ctypes.c_int), ("selection", SelectionEvent), ("pad", ctypes.c_long * 24)]


SELECTION_NOTIFY = 31
ANY_PROPERTY_TYPE = 0
CURRENT_TIME = 0
NONE = 0


def main() -> int:
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XCreateSimpleWindow.restype = ctypes.c_ulong
    x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 \
        + [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XConvertSelection.argtypes = [ctypes.c_void_p] + [ctypes.c_ulong] * 5
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
    x11.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
        ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    display = x11.XOpenDisplay(None)
    if not display:
        print("read-selection.py: cannot open the X display", file=sys.stderr)
        return 1
    window = x11.XCreateSimpleWindow(display, x11.XDefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0)
    primary = x11.XInternAtom(display, b"PRIMARY", 0)
    utf8 = x11.XInternAtom(display, b"UTF8_STRING", 0)
    into = x11.XInternAtom(display, b"TARNWICK_READ_SELECTION", 0)
    x11.XConvertSelection(display, primary, utf8, into, window, CURRENT_TIME)

    # The owner answers from its event loop: a few seconds at most.
    event = Event()
    deadline = time.monotonic() + 5
    answered = False
    while time.monotonic() < deadline:
        while x11.XPending(display):
            x11.XNextEvent(display, ctypes.byref(event))
            if event.type == SELECTION_NOTIFY:
                answered = True
                break
        if answered:
            break
        time.sleep(0.01)
    text = b""
    if answered and event.selection.property != NONE:
        kind, form = ctypes.c_ulong(), ctypes.c_int()
        count, left, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        if x11.XGetWindowProperty(display, window, into, 0, 1 << 20, 1, ANY_PROPERTY_TYPE, ctypes.byref(kind),
                                  ctypes.byref(form), ctypes.byref(count), ctypes.byref(left),
                                  ctypes.byref(data)) == 0 and data:
            text = ctypes.string_at(data, count.value * max(form.value, 8) // 8)
            x11.XFree(data)
    x11.XCloseDisplay(display)
    sys.stdout.write(text.decode("utf-8", "replace"))
    return 0 if answered else 1


if __name__ == "__main__":
    sys.exit(main())
