#include "Commands.h"
#include "ShownText.h"

#include <cstdio>

int RunCommandLine(const std::vector<std::string>& arguments)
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
        std::fputs(HelpText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case Command::Version:
        std::fputs(VersionText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case Command::Convert: return RunConvert(options);
    case Command::Widen: return RunWiden(options);
    case Command::FixHeader: return RunFixHeader(options);
    case Command::Plan: return RunPlan(options);
    case Command::Info: return RunInfo(options);
    }
    return 2;
}
