#pragma once

#include <functional>

// Where a backend's toolkit calls into the program's code (a clicked button,
// a window message). Runs `handler`; an error it throws ends its command here
// and goes to Application->ShowException, so that nothing is ever thrown
// through a toolkit frame, a window procedure or a message loop.
void DispatchEvent(const std::function<void()>& handler) noexcept;
