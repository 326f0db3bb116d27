#pragma once

#include <QString>

// The title an executable gets from its file name: no folder, nothing from the
// first ".", every letter after the first in lower case ("TARNWICK.bin" ->
// "Tarnwick").
[[nodiscard]] QString ApplicationTitleFromPath(const QString& executablePath);

// An error message as the error box shows it: "." appended unless the message
// is empty or its last character's code is not above that of ".".
[[nodiscard]] QString ErrorDisplayText(const QString& message);
