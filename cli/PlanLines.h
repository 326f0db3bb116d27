#pragma once

#include "Error.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace file_system {
class Input;
}

// The lines of a plan, one at a time (without their '\n'; a last line
// without one too), from the start again on Restart.
class LineSource {
public:
    virtual bool Next(std::string_view& line) = 0;
    virtual void Restart() = 0;

protected:
    ~LineSource() = default;
};

class TextLines final : public LineSource {
public:
    explicit TextLines(std::string_view text) : text_(text), rest_(text) {}
    bool Next(std::string_view& line) override;
    void Restart() override { rest_ = text_; }

private:
    std::string_view text_, rest_;
};

// A file read a block at a time: only the block and the line being read are
// held. Throws Error (kind File, in the file) when it cannot be read.
class FileLines final : public LineSource {
public:
    explicit FileLines(const std::filesystem::path& path);
    ~FileLines();
    FileLines(const FileLines&) = delete;
    FileLines& operator=(const FileLines&) = delete;

    bool Next(std::string_view& line) override;
    void Restart() override;

private:
    [[nodiscard]] Error failed() const;

    std::filesystem::path path_;
    std::unique_ptr<file_system::Input> file_;
    std::string data_;
    std::size_t start_ = 0, scanned_ = 0; // the line's start; searched for '\n' up to here
    bool ended_ = false;
};
