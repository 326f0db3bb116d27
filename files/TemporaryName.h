#pragma once

#include <random>
#include <string>
#include <string_view>

namespace file_system {

// The name of a new temporary file, "tw" and ten random letters or digits
// and ".tmp", after `lead` (a dot hides it on Linux): short whatever the
// target's name, so that a target name as long as the system allows still
// leaves room for it. Each call gives another.
template <class Char>
inline constexpr Char TemporarySuffix[] = {Char('.'), Char('t'), Char('m'), Char('p'), Char(0)};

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

// Whether `name` is one that TemporaryName(lead) gives: what a later run
// into the same folder may remove when no run holds it.
template <class Char>
[[nodiscard]] bool IsTemporaryName(std::basic_string_view<Char> name, Char lead)
{
    if (name.size() != 17 || name[0] != lead || name[1] != Char('t') || name[2] != Char('w'))
        return false;
    for (std::size_t i = 3; i < 13; ++i) {
        const Char c = name[i];
        if (!((c >= Char('0') && c <= Char('9')) || (c >= Char('a') && c <= Char('z'))))
            return false;
    }
    return name.substr(13) == std::basic_string_view<Char>(TemporarySuffix<Char>, 4);
}

} // namespace file_system
