#include "TerminalAsk.h"

#include "BuildPrompt.h"
#include "Console.h"
#include "Error.h"
#include "HexOffset.h"
#include "ShownText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

std::string lowered(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(),
                              [](unsigned char c) { return c == '\r' || c == ' ' || c == '\t'; }),
               text.end());
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// One line of standard input into `line`, without its '\n': Ended at the end
// of the input, TooLong at a line longer than MaxAnswerLine (standard input
// that is no one's answers); either, once met, for every later call.
enum class LineRead { Line, Ended, TooLong };

LineRead readAnswerLine(std::string& line)
{
    static LineRead stopped = LineRead::Line; // the answers ended for every later file too
    if (stopped != LineRead::Line)
        return stopped;
    line.clear();
    for (;;) {
        const int c = std::cin.get();
        if (c == std::char_traits<char>::eof()) {
            if (!line.empty())
                return LineRead::Line; // the last line, with no '\n'
            return stopped = LineRead::Ended;
        }
        if (c == '\n')
            return LineRead::Line;
        if (line.size() == MaxAnswerLine)
            return stopped = LineRead::TooLong;
        line += char(c);
    }
}

} // namespace

CandidateDecision TerminalAsk(std::span<const std::uint8_t> input, std::string decimalSeparator)
{
    return [input, decimalSeparator](const Candidate& candidate) {
        std::fputs(BuildPrompt(input, candidate.offset, decimalSeparator).c_str(), stderr);
        for (;;) {
            std::fputs("Replace? [Y/n/c] ", stderr);
            std::fflush(stderr);
            std::string line;
            switch (readAnswerLine(line)) {
            case LineRead::Line:
                break;
            case LineRead::Ended:
                throw Error(ErrorKind::Answers, "no answer for the candidate at " +
                                                    HexOffset(candidate.offset) +
                                                    ": standard input ended; nothing written");
            case LineRead::TooLong:
                throw Error(ErrorKind::Answers,
                            "no answer for the candidate at " + HexOffset(candidate.offset) +
                                ": a line of standard input is longer than " +
                                std::to_string(MaxAnswerLine) +
                                " bytes; nothing written");
            }
            if (!StdinIsTerminal()) // the answer shows where a terminal would have echoed it
                std::fprintf(stderr, "%s\n", ShownText(line).c_str());
            const std::string answer = lowered(line);
            if (answer.empty() || answer == "y" || answer == "yes")
                return TPromptAnswer::Yes;
            if (answer == "n" || answer == "no")
                return TPromptAnswer::No;
            if (answer == "c" || answer == "cancel")
                return TPromptAnswer::Cancel;
            std::fputs("Answer y, n or c (Enter is y).\n", stderr);
        }
    };
}
