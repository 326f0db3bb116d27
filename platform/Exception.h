#pragma once

#include "Error.h"

#include <string>

// The error of the window's toolkit layer: a box or a window that could not
// be made. It is an Error of kind Platform, so that the event dispatch and
// the error display treat it as every other error: they show its Message().
class Exception : public Error {
public:
    // The message up to a NUL inside it, as the boxes show it.
    explicit Exception(const std::string& message) : Error(ErrorKind::Platform, message.c_str()) {}
};
