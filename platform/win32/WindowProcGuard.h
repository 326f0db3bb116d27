#pragma once

#include "Win32Api.h"

#include <exception>

// Keeps an error caught where the system called our code (a window, hook or
// subclass procedure, perhaps inside WM_NCCREATE, a box's WM_INITDIALOG or a
// hook while a box is being made) and wakes the application's loop with a
// posted message: the error box opens only once the callback has returned,
// never inside the system's frames.
void ReportCaughtError(std::exception_ptr error) noexcept;

// Shows the errors kept so far through the application's error display
// (DispatchEvent), in the order they were caught. The application's message
// loop calls it after each message.
void ReportPendingErrors() noexcept;

// Runs `body` for a window, hook or subclass procedure: nothing it throws
// unwinds into the system's frames; on an error it returns `fallback`.
template <class Body>
LRESULT GuardedCall(Body&& body, LRESULT fallback) noexcept
{
    try {
        return body();
    } catch (...) {
        ReportCaughtError(std::current_exception());
        return fallback;
    }
}
