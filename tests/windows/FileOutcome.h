#pragma once

// The outcome of the platform's file calls as the tests compare them: the
// bytes read, or the message of the Exception thrown.
#include "ByteBuffer.h"
#include "Error.h"
#include "ReadWholeFile.h"
#include "SaveToFile.h"
#include "TestFolder.h"

#include <optional>
#include <string>

struct ReadOutcome {
    std::optional<Bytes> bytes;
    std::string message;
};

[[nodiscard]] inline ReadOutcome ReadOutcomeOf(const std::string& path)
{
    try {
        const ByteBuffer bytes = ReadWholeFile(path);
        return {Bytes(bytes.begin(), bytes.end()), {}};
    } catch (const Error& error) {
        return {std::nullopt, error.Message()};
    }
}

// The message of the Exception that saving threw; empty when it succeeded.
[[nodiscard]] inline std::string SaveOutcomeOf(const std::string& path, const Bytes& bytes)
{
    try {
        SaveBytesToFile(path, bytes);
    } catch (const Error& error) {
        return error.Message().empty() ? "(empty message)" : error.Message();
    }
    return {};
}

// Bytes in which a text-mode translation or a stop at 1A would show.
inline const Bytes TextModeBytes {0x0A, 0x0D, 0x1A, 0x00, 0xFF, 0x0D, 0x0A, 0x1A, 0x0A, 0x0D};

// Every byte value once, then the text-mode bytes again.
[[nodiscard]] inline Bytes EveryByteValue()
{
    Bytes bytes;
    for (int value = 0; value < 256; ++value)
        bytes.push_back(std::uint8_t(value));
    bytes.insert(bytes.end(), TextModeBytes.begin(), TextModeBytes.end());
    return bytes;
}
