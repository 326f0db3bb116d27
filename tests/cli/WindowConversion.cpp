// The window's conversion of a file, for comparing the command line with it:
// WidenConstants fed the answers of a plan, as the window feeds it a user's.
//
//   tarnwick_window_conversion IN PLAN OUT [--offset N] [--prompts FILE]
//                              [--asked FILE] [--decimal-separator S]
//
// Each candidate's offset is looked up in PLAN (lines "0x0000008B y  #
// 1.50000000", '#' lines are comments); offsets the plan does not list are
// answered No. The scan gives the answers in the order the window asks, and
// WidenConstants gets them so, as from a user. OUT gets the image as the
// window would save it; --prompts FILE gets every prompt asked, each followed by
// a 0 byte; --asked FILE the offset of each candidate asked, a line "0x%08X" each.

#include "ScanCandidates.h"
#include "WidenConstants.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& message)
{
    std::cerr << "tarnwick_window_conversion: " << message << '\n';
    std::exit(2);
}

std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::map<std::size_t, TPromptAnswer> readPlan(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        fail("cannot read " + path);
    std::map<std::size_t, TPromptAnswer> answers;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string offset, answer;
        if (!(fields >> offset) || offset[0] == '#')
            continue;
        if (!(fields >> answer))
            fail("no answer in plan line: " + line);
        const std::size_t at = std::stoull(offset, nullptr, 16);
        if (answer == "y")
            answers[at] = TPromptAnswer::Yes;
        else if (answer == "n")
            answers[at] = TPromptAnswer::No;
        else if (answer == "c")
            answers[at] = TPromptAnswer::Cancel;
        else
            fail("unknown answer in plan line: " + line);
    }
    return answers;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        fail("usage: IN PLAN OUT [--offset N] [--prompts FILE]");
    std::int32_t threshold = 0;
    std::string promptsPath;
    std::string askedPath;
    std::string decimalSeparator = ".";
    for (int i = 4; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--offset")
            threshold = static_cast<std::int32_t>(std::stol(argv[i + 1], nullptr, 0));
        else if (option == "--prompts")
            promptsPath = argv[i + 1];
        else if (option == "--asked")
            askedPath = argv[i + 1];
        else if (option == "--decimal-separator")
            decimalSeparator = argv[i + 1];
        else
            fail("unknown option " + option);
    }
    const std::vector<std::uint8_t> input = readFile(argv[1]);
    const std::map<std::size_t, TPromptAnswer> answers = readPlan(argv[2]);

    std::vector<TPromptAnswer> inOrder;
    std::string askedOffsets;
    ScanCandidates(input, threshold, [&](const Candidate& candidate) {
        char line[32];
        std::snprintf(line, sizeof line, "0x%08llX\n", static_cast<unsigned long long>(candidate.offset));
        askedOffsets += line;
        const auto found = answers.find(candidate.offset);
        inOrder.push_back(found == answers.end() ? TPromptAnswer::No : found->second);
        return inOrder.back();
    });

    std::string prompts;
    std::size_t asked = 0;
    const AskFunction ask = [&](const std::string& prompt) {
        prompts += prompt;
        prompts += '\0';
        if (asked >= inOrder.size())
            fail("the window asks more often than its scan has candidates");
        return inOrder[asked++];
    };
    const ByteBuffer image = WidenConstants(ByteBuffer(input.begin(), input.end()), threshold, ask,
                                            decimalSeparator);
    if (asked != inOrder.size())
        fail("the window asks less often than its scan has candidates");

    std::ofstream out(argv[3], std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out.flush())
        fail(std::string("cannot write ") + argv[3]);
    if (!askedPath.empty()) {
        std::ofstream askedOut(askedPath, std::ios::binary);
        askedOut << askedOffsets;
        if (!askedOut.flush())
            fail("cannot write " + askedPath);
    }
    if (!promptsPath.empty()) {
        std::ofstream promptsOut(promptsPath, std::ios::binary);
        promptsOut << prompts;
        if (!promptsOut.flush())
            fail("cannot write " + promptsPath);
    }
    return 0;
}
