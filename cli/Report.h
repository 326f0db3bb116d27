#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// What became of one file that converted.
struct FileOutcome {
    std::size_t widened = 0;  // constants made wider (widen's count)
    std::size_t rounded = 0;  // constants rounded to the target's float
    bool unchanged = false;   // already in the target layout: copied as it is
};

// Which count the summary ends with: widen's and fix-header's constants
// widened, or convert's constants rounded.
enum class Tally { Widened, Rounded };

struct ErrorLine;

// What a run tells the user, all of it on standard error, so that standard
// output carries only a converted chunk (-o -, -o /dev/stdout): errors as
// "tarnwick-cli: FILE: reason", skipped files, --verbose's lines, the
// summary, and a progress line rewritten in place when standard error is a
// terminal.
class Report {
public:
    Report(bool quiet, bool progress, Tally tally = Tally::Widened);

    void Failed(const std::filesystem::path& file, const std::string& reason);
    void Failed(const ErrorLine& line);
    void Skipped(const std::filesystem::path& file, const std::string& reason);
    void Converted(const FileOutcome& outcome);
    // "tarnwick-cli: FILE: warning: ..." on standard error; the file is not failed.
    void Warning(const std::filesystem::path& file, const std::string& text);
    // A line of --verbose, unless quiet.
    void Detail(const std::string& text);
    void Progress(std::size_t done, std::size_t total, std::uint64_t bytes,
                  const std::filesystem::path& current);
    // Clears the progress line and prints "converted N, skipped N, failed N",
    // with "copied N already in the layout" after the first where there are
    // any, then the tally: "constants widened N" or "N constants rounded".
    void Summary();

    [[nodiscard]] int ExitStatus() const noexcept { return failed_ > 0 ? 1 : 0; }

private:
    void clearProgress();

    bool quiet_;
    bool progress_;
    Tally tally_;
    bool progressShown_ = false;
    std::size_t converted_ = 0, unchanged_ = 0, skipped_ = 0, failed_ = 0, widened_ = 0,
                rounded_ = 0;
};

// The message of an error that names an input, for every command.
void PrintError(const std::filesystem::path& file, const std::string& reason);
void PrintError(const ErrorLine& line);
