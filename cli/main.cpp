/*
 * Prepares the process and the console first, then passes the arguments to RunCommandLine and
 * returns its result.
 */
#include "Commands.h"
#include "Console.h"
#include "ProcessSetup.h"
#ifdef _WIN32
#include "WindowsArguments.h"
#endif

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    PrepareProcess();
    PrepareConsole();
#ifdef _WIN32
    (void)argc;
    (void)argv;
    const std::vector<std::string> arguments = WindowsArguments();
#else
    // With argc 0 the range is empty instead of starting past its end.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
    return RunCommandLine(arguments);
}
