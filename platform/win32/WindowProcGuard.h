#pragma once

#include "Win32Api.h"

#include <exception>

// Hands an error caught where the system called our code to the application's
// error display (through DispatchEvent), so that the error ends only what was
// running and the message loop goes on.
void ReportCaughtError(std::exception_ptr error) noexcept;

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
