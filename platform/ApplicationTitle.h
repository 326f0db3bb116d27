#pragma once

#include <exception>
#include <string>
#include <string_view>

// The title an executable gets from its file name (UTF-8): no folder (split at
// "/" and at "\"), nothing from the first ".", every letter after the first in
// lower case ("C:\Tools\TARNWICK.exe" -> "Tarnwick").
[[nodiscard]] std::string ApplicationTitleFromPath(std::string_view executablePath);

// An error message as the error box shows it: "." appended unless the message
// is empty or its last character's code is not above that of ".".
[[nodiscard]] std::string ErrorDisplayText(const std::string& message);

// The text of an error for the user: an Error's Message() (the program's own
// words, without the system's reason), any other exception's what().
[[nodiscard]] std::string ErrorMessageOf(const std::exception& error);
