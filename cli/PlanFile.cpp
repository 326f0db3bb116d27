#include "PlanFile.h"

#include "Error.h"
#include "OffsetList.h"
#include "Paths.h"
#include "PlanLines.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>
#include <optional>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The whole of `text` as a number: "0x" and hex digits, or decimal digits.
bool parseOffset(std::string_view text, std::size_t& offset)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return false;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), offset, base);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

Error planError(const std::string& fileName, std::size_t lineNumber, const std::string& reason)
{
    return Error(ErrorKind::Answers, fileName + ":" + std::to_string(lineNumber) + ": " + reason);
}

bool parseAnswer(std::string_view text, TPromptAnswer& answer)
{
    if (text.size() != 1)
        return false;
    switch (std::tolower(static_cast<unsigned char>(text[0]))) {
    case 'y': answer = TPromptAnswer::Yes; return true;
    case 'n': answer = TPromptAnswer::No; return true;
    case 'c': answer = TPromptAnswer::Cancel; return true;
    default: return false;
    }
}

} // namespace

// The answers kept compactly, ascending.
class PlanAnswers::Held {
public:
    // `offset` must be greater than the one added before.
    void Add(std::size_t offset, TPromptAnswer answer)
    {
        const std::size_t index = offsets_.Size();
        offsets_.Push(offset);
        if (index % 4 == 0)
            answers_.push_back(0);
        answers_.back() |= std::uint8_t(std::uint8_t(answer) << (2 * (index % 4)));
    }

    [[nodiscard]] const OffsetList& Offsets() const noexcept { return offsets_; }
    [[nodiscard]] TPromptAnswer Answer(std::size_t index) const
    {
        return TPromptAnswer((answers_[index / 4] >> (2 * (index % 4))) & 3);
    }

private:
    OffsetList offsets_;
    std::vector<std::uint8_t> answers_; // four to a byte
};

namespace {

class HeldCursor final : public PlanCursor {
public:
    explicit HeldCursor(const PlanAnswers::Held& held) : held_(held), offsets_(held.Offsets()) {}
    bool Next(std::size_t& offset, TPromptAnswer& answer) override
    {
        if (!offsets_.Next(offset))
            return false;
        answer = held_.Answer(index_++);
        return true;
    }

private:
    const PlanAnswers::Held& held_;
    OffsetList::Forward offsets_;
    std::size_t index_ = 0;
};

// One line read: false for a comment or blank line. Throws Error (kind
// Answers) "FILE:LINE: reason".
bool readLine(std::string_view line, std::size_t lineNumber, const std::string& fileName,
              std::size_t& offset, TPromptAnswer& answer)
{
    line = trimmed(line.substr(0, line.find('#')));
    if (line.empty())
        return false;
    std::size_t gap = 0;
    while (gap < line.size() && !isSpace(line[gap]))
        ++gap;
    if (!parseOffset(line.substr(0, gap), offset))
        throw planError(fileName, lineNumber, "'" + std::string(line.substr(0, gap)) + "' is not an offset");
    if (!parseAnswer(trimmed(line.substr(gap)), answer))
        throw planError(fileName, lineNumber,
                        "expected y, n or c after the offset, found '" +
                            std::string(trimmed(line.substr(gap))) + "'");
    return true;
}

// A plan in ascending order read again from its file, line by line.
class FileCursor final : public PlanCursor {
public:
    explicit FileCursor(const std::filesystem::path& path) : lines_(path), fileName_(PathText(path)) {}
    bool Next(std::size_t& offset, TPromptAnswer& answer) override
    {
        std::string_view line;
        while (lines_.Next(line)) {
            ++lineNumber_;
            if (!readLine(line, lineNumber_, fileName_, offset, answer))
                continue;
            if (any_ && offset <= last_) // the file changed since it was checked
                throw planError(fileName_, lineNumber_, "the plan changed while the run read it");
            any_ = true;
            last_ = offset;
            return true;
        }
        return false;
    }

private:
    FileLines lines_;
    std::string fileName_;
    std::size_t lineNumber_ = 0, last_ = 0;
    bool any_ = false;
};

struct Entry {
    std::size_t offset = 0;
    std::size_t line = 0;
    TPromptAnswer answer{};
};

// Of `entries` sorted by offset and line, the first line in the file that
// repeats an earlier offset, as its error.
std::optional<Error> firstRepeat(const std::vector<Entry>& entries, const std::string& fileName)
{
    const Entry* again = nullptr;
    const Entry* first = nullptr;
    for (std::size_t i = 1; i < entries.size(); ++i) {
        // The second of a group of one offset: the first line that repeats it.
        const bool second = entries[i].offset == entries[i - 1].offset &&
                            (i == 1 || entries[i - 2].offset != entries[i].offset);
        if (second && (!again || entries[i].line < again->line)) {
            again = &entries[i];
            first = &entries[i - 1];
        }
    }
    if (!again)
        return std::nullopt;
    return planError(fileName, again->line,
                     "offset listed again (first on line " + std::to_string(first->line) + ")");
}

// Checks every line of a plan. Returns the answers held, or null for a plan
// in ascending order when `keepOrdered` is false (it is read again as it goes).
std::shared_ptr<const PlanAnswers::Held> readPlan(LineSource& lines, const std::string& fileName,
                                                  bool keepOrdered)
{
    // A plan in ascending order, as `plan` writes it, is read in one pass.
    {
        auto answers = std::make_shared<PlanAnswers::Held>();
        std::size_t lineNumber = 0, lastLine = 0, last = 0;
        bool sorted = true;
        std::string_view line;
        while (lines.Next(line)) {
            ++lineNumber;
            std::size_t offset = 0;
            TPromptAnswer answer{};
            if (!readLine(line, lineNumber, fileName, offset, answer))
                continue;
            if (lastLine != 0 && offset <= last) {
                if (offset == last)
                    throw planError(fileName, lineNumber,
                                    "offset listed again (first on line " + std::to_string(lastLine) + ")");
                sorted = false;
                break;
            }
            if (keepOrdered)
                answers->Add(offset, answer);
            last = offset;
            lastLine = lineNumber;
        }
        if (sorted)
            return keepOrdered ? answers : nullptr;
    }
    // In another order: read again from the start, every line kept and sorted.
    lines.Restart();
    std::vector<Entry> entries;
    const auto sortedEntries = [&] {
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.offset != b.offset ? a.offset < b.offset : a.line < b.line;
        });
    };
    std::size_t lineNumber = 0;
    std::string_view line;
    while (lines.Next(line)) {
        ++lineNumber;
        Entry entry;
        entry.line = lineNumber;
        try {
            if (!readLine(line, lineNumber, fileName, entry.offset, entry.answer))
                continue;
        } catch (const Error&) {
            sortedEntries(); // a repeat on an earlier line is told first
            if (std::optional<Error> repeat = firstRepeat(entries, fileName))
                throw *repeat;
            throw;
        }
        entries.push_back(entry);
    }
    sortedEntries();
    if (std::optional<Error> repeat = firstRepeat(entries, fileName))
        throw *repeat;
    auto answers = std::make_shared<PlanAnswers::Held>();
    for (const Entry& entry : entries)
        answers->Add(entry.offset, entry.answer);
    return answers;
}

} // namespace

PlanAnswers::PlanAnswers() : held_(std::make_shared<const Held>()) {}

PlanAnswers::PlanAnswers(std::shared_ptr<const Held> held) : held_(std::move(held)) {}

PlanAnswers::PlanAnswers(std::filesystem::path file) : file_(std::move(file)) {}

std::unique_ptr<PlanCursor> PlanAnswers::Walk() const
{
    if (held_)
        return std::make_unique<HeldCursor>(*held_);
    return std::make_unique<FileCursor>(file_);
}

std::vector<std::pair<std::size_t, TPromptAnswer>> PlanAnswers::Entries() const
{
    std::vector<std::pair<std::size_t, TPromptAnswer>> entries;
    const std::unique_ptr<PlanCursor> cursor = Walk();
    std::size_t offset = 0;
    TPromptAnswer answer{};
    while (cursor->Next(offset, answer))
        entries.emplace_back(offset, answer);
    return entries;
}

PlanAnswers ReadPlan(std::string_view text, const std::string& fileName)
{
    TextLines lines(text);
    return PlanAnswers(readPlan(lines, fileName, true));
}

PlanAnswers ReadPlanFile(const std::filesystem::path& path)
{
    FileLines lines(path);
    std::shared_ptr<const PlanAnswers::Held> held = readPlan(lines, PathText(path), false);
    // In ascending order: checked, and read again from the file as the scan goes.
    return held ? PlanAnswers(std::move(held)) : PlanAnswers(path);
}
