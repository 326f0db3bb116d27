#include "PlanFile.h"

#include "Error.h"

#include <cctype>
#include <charconv>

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

PlanAnswers ReadPlan(std::string_view text, const std::string& fileName)
{
    PlanAnswers answers;
    std::map<std::size_t, std::size_t> lineOf;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        const std::size_t comment = line.find('#');
        line = trimmed(line.substr(0, comment));
        if (line.empty())
            continue;
        const auto fail = [&](const std::string& reason) {
            return Error(ErrorKind::Answers,
                         fileName + ":" + std::to_string(lineNumber) + ": " + reason);
        };
        std::size_t gap = 0;
        while (gap < line.size() && !isSpace(line[gap]))
            ++gap;
        std::size_t offset = 0;
        TPromptAnswer answer{};
        if (!parseOffset(line.substr(0, gap), offset))
            throw fail("'" + std::string(line.substr(0, gap)) + "' is not an offset");
        if (!parseAnswer(trimmed(line.substr(gap)), answer))
            throw fail("expected y, n or c after the offset, found '" +
                       std::string(trimmed(line.substr(gap))) + "'");
        if (const auto earlier = lineOf.find(offset); earlier != lineOf.end())
            throw fail("offset listed again (first on line " + std::to_string(earlier->second) + ")");
        lineOf[offset] = lineNumber;
        answers[offset] = answer;
    }
    return answers;
}
