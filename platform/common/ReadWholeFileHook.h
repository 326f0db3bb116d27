#pragma once

// For tests only: not part of the platform's interface.
#include <functional>
#include <string>

// Runs after ReadWholeFile has taken the file's size and before it reads the
// bytes, so that a test can make the file shrink or grow there. An empty
// function removes it.
void SetBeforeReadHookForTesting(std::function<void(const std::string& path)> hook);
