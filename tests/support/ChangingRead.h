#pragma once

// For tests of a file that changes while it is read. A test program that has
// ChangingRead.cpp among its sources reads through that file's OpenForReading,
// which takes the place of the product's (files/OpenForReading.cpp) at link time.
#include <functional>
#include <string>

// Runs after ReadWholeFile has taken the file's size and before it reads the
// bytes, so that a test can make the file shrink or grow there. An empty
// function removes it.
void SetBeforeReadHookForTesting(std::function<void(const std::string& path)> hook);
