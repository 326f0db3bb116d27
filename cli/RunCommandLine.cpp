/*
 * Parses the arguments, runs the command they name and yields the exit status. A UsageError from
 * parsing is told on standard error and gives 2; other exceptions go on to the caller.
 */
#include "Commands.h"
#include "ShownText.h"
#include "StandardOutput.h"

#include <cstdio>

namespace {

int run(const std::vector<std::string>& arguments)
{
    Options options;
    try {
        options = ParseOptions(arguments);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "tarnwick-cli: %s\nTry 'tarnwick-cli --help' for more.\n",
                     ShownText(error.what()).c_str());
        return 2;
    }
    switch (options.command) {
    case Command::Help:
        PrintOut(HelpText());
        return 0;
    case Command::Version:
        PrintOut(VersionText());
        return 0;
    case Command::Convert: return RunConvert(options);
    case Command::Widen: return RunWiden(options);
    case Command::FixHeader: return RunFixHeader(options);
    case Command::Plan: return RunPlan(options);
    case Command::Info: return RunInfo(options);
    }
    return 2;
}

} // namespace

int RunCommandLine(const std::vector<std::string>& arguments)
{
    // The command finishes before standard output is closed, and its status is passed along,
    // because a failed write is only told at closing.
    return CloseStandardOutput(run(arguments));
}
