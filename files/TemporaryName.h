#pragma once

#include <random>
#include <string>

namespace file_system {

// The name of a new temporary file, "tw" and ten random letters or digits
// and ".tmp", after `lead` (a dot hides it on Linux): short whatever the
// target's name, so that a target name as long as the system allows still
// leaves room for it. Each call gives another.
template <class Char>
[[nodiscard]] std::basic_string<Char> TemporaryName(Char lead)
{
    static constexpr char Letters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    thread_local std::mt19937_64 random {std::random_device {}()};
    std::basic_string<Char> name {lead, Char('t'), Char('w')};
    for (int i = 0; i < 10; ++i)
        name += Char(Letters[random() % (sizeof Letters - 1)]);
    for (const char c : {'.', 't', 'm', 'p'})
        name += Char(c);
    return name;
}

} // namespace file_system
