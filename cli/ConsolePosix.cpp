#include "Console.h"

#include <clocale>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

bool StderrIsTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

bool StdinIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

std::string ConsoleDecimalSeparator()
{
    // The locale of the environment (LC_ALL, LC_NUMERIC, LANG), without
    // changing the program's own C locale.
    const locale_t locale = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr))
        return ".";
    const char* radix = ::nl_langinfo_l(RADIXCHAR, locale);
    std::string separator = (radix != nullptr && *radix != '\0') ? radix : ".";
    ::freelocale(locale);
    return separator;
}

void PrepareConsole() {}

void SetStandardOutputBinary() {}
