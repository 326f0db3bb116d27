#pragma once

#include <functional>

// The program's start: the application object, then its forms (made by
// `createForms`), then the message loop. A failure before the loop runs is
// shown in the error box, or on standard error when there is no application
// (no display), and ends the program with a non-zero status.
int RunProgram(const char* programName, const std::function<void()>& createForms);

// The part after the application object exists: Initialize, `createForms`,
// Run. Returns Run's status, or EXIT_FAILURE after showing what failed.
int RunApplication(const std::function<void()>& createForms);
