#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

// What went wrong, in the terms a caller acts on.
enum class ErrorKind {
    File,       // a file or folder could not be opened, read, created or written
    Memory,     // not enough memory for a file or a conversion
    Chunk,      // the bytes are not a chunk that can be read
    Conversion, // the chunk reads, but not into the layout asked for
    Answers,    // a plan or the terminal gave no usable answer
    Value,      // a value that cannot be taken: a typed offset, a signalling NaN
    Platform,   // the window's toolkit failed: a box or a dialog could not be shown
};

// The one error that a conversion or a file operation reports: its kind, the
// file it concerns once known, the input offset where there is one, the
// program's own message (what the window shows) and the system's reason when
// a system call failed. what() is Describe().
class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, std::string message, std::string reason = {});

    // An error at input offset `offset` (a chunk field, a candidate).
    [[nodiscard]] static Error At(ErrorKind kind, std::size_t offset, std::string message);

    [[nodiscard]] ErrorKind Kind() const noexcept { return kind_; }
    [[nodiscard]] const std::string& Message() const noexcept { return message_; }
    [[nodiscard]] const std::string& Reason() const noexcept { return reason_; }
    [[nodiscard]] const std::optional<std::filesystem::path>& File() const noexcept { return file_; }
    [[nodiscard]] std::optional<std::size_t> Offset() const noexcept { return offset_; }

    // Names the file the error concerns; a file named earlier is kept.
    Error& InFile(const std::filesystem::path& file);

    // The message, then ": " and the reason when there is one.
    [[nodiscard]] std::string Describe() const;

private:
    ErrorKind kind_;
    std::string message_;
    std::string reason_;
    std::optional<std::filesystem::path> file_;
    std::optional<std::size_t> offset_;
};
