/*
 * Counts what became of each file and writes the run's messages to standard error, flushing after
 * each. The progress line stays open without a newline, so the Report methods that print a message
 * clear it first; the free PrintError functions know nothing of it. Names and reasons pass through
 * ShownText before they are printed.
 */
#include "Report.h"

#include "ErrorLine.h"
#include "Paths.h"
#include "ShownText.h"

#include <cstdio>

void PrintError(const std::filesystem::path& file, const std::string& reason)
{
    std::fprintf(stderr, "tarnwick-cli: %s: %s\n", ShownText(PathText(file)).c_str(),
                 ShownText(reason).c_str());
    std::fflush(stderr);
}

void PrintError(const ErrorLine& line)
{
    PrintError(line.file, line.reason);
}

Report::Report(bool quiet, bool progress, Tally tally)
    : quiet_(quiet), progress_(progress && !quiet), tally_(tally)
{
}

void Report::clearProgress()
{
    if (progressShown_) {
        // Back to the first column, then erase to the end of the line.
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
        progressShown_ = false;
    }
}

void Report::Failed(const std::filesystem::path& file, const std::string& reason)
{
    ++failed_;
    clearProgress();
    PrintError(file, reason);
}

void Report::Failed(const ErrorLine& line)
{
    Failed(line.file, line.reason);
}

void Report::Skipped(const std::filesystem::path& file, const std::string& reason)
{
    ++skipped_;
    if (quiet_)
        return;
    clearProgress();
    std::fprintf(stderr, "skipped %s (%s)\n", ShownText(PathText(file)).c_str(), ShownText(reason).c_str());
    std::fflush(stderr);
}

void Report::Converted(const FileOutcome& outcome)
{
    // Each outcome raises just one of the two counters, so files copied as they are do not count
    // as converted.
    ++(outcome.unchanged ? unchanged_ : converted_);
    widened_ += outcome.widened;
    rounded_ += outcome.rounded;
}

void Report::Warning(const std::filesystem::path& file, const std::string& text)
{
    clearProgress();
    // `failed_` stays as it is, so a warning does not change ExitStatus.
    PrintError(file, "warning: " + text);
}

void Report::Detail(const std::string& text)
{
    if (quiet_)
        return;
    clearProgress();
    std::fprintf(stderr, "%s\n", ShownText(text).c_str());
    std::fflush(stderr);
}

void Report::Progress(std::size_t done, std::size_t total, std::uint64_t bytes,
                      const std::filesystem::path& current)
{
    if (!progress_)
        return;
    // Starts by erasing the previous progress, since a shorter name would leave the old one's
    // tail. Bytes are shown in units of 1048576: 1572864 gives "1.5 MiB".
    std::fprintf(stderr, "\r\x1b[K%zu/%zu files, %.1f MiB, %s", done, total,
                 double(bytes) / (1024.0 * 1024.0), ShownText(PathText(current)).c_str());
    std::fflush(stderr);
    progressShown_ = true;
}

void Report::Summary()
{
    clearProgress();
    if (quiet_)
        return;
    // Three converted, one unchanged and one rounded constant under Tally::Rounded give "converted
    // 3, copied 1 already in the layout, skipped 0, failed 0, 1 constant rounded".
    std::string line = "converted " + std::to_string(converted_);
    if (unchanged_ > 0)
        line += ", copied " + std::to_string(unchanged_) + " already in the layout";
    line += ", skipped " + std::to_string(skipped_) + ", failed " + std::to_string(failed_);
    if (tally_ == Tally::Widened)
        line += ", constants widened " + std::to_string(widened_);
    else
        line += ", " + std::to_string(rounded_) + (rounded_ == 1 ? " constant" : " constants") +
                " rounded";
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}
