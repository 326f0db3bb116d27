#include "Report.h"

#include "ErrorLine.h"
#include "Paths.h"

#include <cstdio>

void PrintError(const std::filesystem::path& file, const std::string& reason)
{
    std::fprintf(stderr, "tarnwick-cli: %s: %s\n", PathText(file).c_str(), reason.c_str());
    std::fflush(stderr);
}

void PrintError(const ErrorLine& line)
{
    PrintError(line.file, line.reason);
}

Report::Report(bool quiet, bool progress) : quiet_(quiet), progress_(progress && !quiet) {}

void Report::clearProgress()
{
    if (progressShown_) {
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
    std::printf("skipped %s (%s)\n", PathText(file).c_str(), reason.c_str());
    std::fflush(stdout);
}

void Report::Converted(std::size_t constants)
{
    ++converted_;
    constants_ += constants;
}

void Report::Progress(std::size_t done, std::size_t total, std::uint64_t bytes,
                      const std::filesystem::path& current)
{
    if (!progress_)
        return;
    std::fprintf(stderr, "\r\x1b[K%zu/%zu files, %.1f MiB, %s", done, total,
                 double(bytes) / (1024.0 * 1024.0), PathText(current).c_str());
    std::fflush(stderr);
    progressShown_ = true;
}

void Report::Summary()
{
    clearProgress();
    if (quiet_)
        return;
    std::printf("converted %zu, skipped %zu, failed %zu, constants widened %zu\n", converted_,
                skipped_, failed_, constants_);
    std::fflush(stdout);
}
