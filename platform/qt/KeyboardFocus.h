#pragma once

class QWidget;

// Gives the keyboard focus to `window`, just shown, in the same step as its
// showing. On X with no window manager Qt asks for the focus only once its
// event loop has seen the window mapped: keys typed in between go to the
// window below, which a modal box blocks, and are lost; keys that reach the
// box itself before it is active are taken as typed into an inactive window
// (Qt's file dialog then treats the name typed as a folder to go to). Under a
// window manager the manager maps the window and gives it the focus, and
// this does nothing; on other platforms as well.
void TakeKeyboardFocus(QWidget& window);
