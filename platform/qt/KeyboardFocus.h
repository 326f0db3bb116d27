#pragma once

class QWidget;

// Gives the keyboard focus to `window`, just shown, in the same step as its
// showing. On X with no window manager Qt asks for the focus only once its
// event loop has seen the window mapped: keys typed in between go to the
// window that had the focus, which the modal box blocks, and are lost. Under
// a window manager, which maps the window and focuses it itself, the window
// is mostly not viewable yet and this leaves it to the manager; on other
// platforms it does nothing.
void TakeKeyboardFocus(QWidget& window);
