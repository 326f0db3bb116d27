#pragma once

#include <stdexcept>
#include <string>

// The one error type of the platform layer: a message for the user, in UTF-8.
// Commands let it propagate; the event dispatch hands it to the application's
// error display.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}

    [[nodiscard]] std::string Message() const { return what(); }
};
