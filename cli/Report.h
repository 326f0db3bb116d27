#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

struct ErrorLine;

// What a run tells the user: errors on standard error as
// "tarnwick-cli: FILE: reason", skipped files and the summary on standard
// output, and a progress line rewritten in place when standard error is a
// terminal.
class Report {
public:
    Report(bool quiet, bool progress);

    void Failed(const std::filesystem::path& file, const std::string& reason);
    void Failed(const ErrorLine& line);
    void Skipped(const std::filesystem::path& file, const std::string& reason);
    void Converted(std::size_t constants);
    void Progress(std::size_t done, std::size_t total, std::uint64_t bytes,
                  const std::filesystem::path& current);
    // Clears the progress line and prints "converted N, skipped N, ...".
    void Summary();

    [[nodiscard]] int ExitStatus() const noexcept { return failed_ > 0 ? 1 : 0; }

private:
    void clearProgress();

    bool quiet_;
    bool progress_;
    bool progressShown_ = false;
    std::size_t converted_ = 0, skipped_ = 0, failed_ = 0, constants_ = 0;
};

// The message of an error that names an input, for every command.
void PrintError(const std::filesystem::path& file, const std::string& reason);
void PrintError(const ErrorLine& line);
