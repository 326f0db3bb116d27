#include "TerminalAsk.h"

#include "BuildPrompt.h"
#include "Console.h"
#include "Error.h"
#include "HexOffset.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>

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

} // namespace

CandidateDecision TerminalAsk(std::span<const std::uint8_t> input, std::string decimalSeparator)
{
    return [input, decimalSeparator](const Candidate& candidate) {
        std::fputs(BuildPrompt(input, candidate.offset, decimalSeparator).c_str(), stderr);
        for (;;) {
            std::fputs("Replace? [Y/n/c] ", stderr);
            std::fflush(stderr);
            std::string line;
            if (!std::getline(std::cin, line))
                throw Error(ErrorKind::Answers, "no answer for the candidate at " +
                                                    HexOffset(candidate.offset) +
                                                    ": standard input ended; nothing written");
            if (!StdinIsTerminal()) // the answer shows where a terminal would have echoed it
                std::fprintf(stderr, "%s\n", line.c_str());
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
