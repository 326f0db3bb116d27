#pragma once

#include <string>

// What the program needs of the console it runs in.
[[nodiscard]] bool StderrIsTerminal();
[[nodiscard]] bool StdinIsTerminal();

// The decimal separator of the user's locale, in UTF-8, as the window uses it.
[[nodiscard]] std::string ConsoleDecimalSeparator();

// Sets the console up for UTF-8 output where that needs doing (Windows).
void PrepareConsole();

// Standard output takes bytes as they are, with no line-end translation
// (Windows' text mode); for the converted bytes of -o -.
void SetStandardOutputBinary();
