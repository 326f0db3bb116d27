/*
 * Makes the texts that boxes show: a title out of the executable's path, and an error's message,
 * closed with a full stop where it needs one.
 */
#include "ApplicationTitle.h"

#include "Error.h"
#include "Utf8.h"

#include <cstddef>

std::string ApplicationTitleFromPath(std::string_view executablePath)
{
    const std::size_t slash = executablePath.find_last_of("/\\");
    std::string_view name =
        slash == std::string_view::npos ? executablePath : executablePath.substr(slash + 1);
    // Cuts at the first dot, not the last: "/opt/MYTOOL.v2.exe" leaves "MYTOOL", which the loop
    // below turns into "Mytool".
    name = name.substr(0, name.find('.'));

    std::u32string letters = DecodeUtf8(name);
    for (std::size_t i = 1; i < letters.size(); ++i)
        letters[i] = LowerCaseLetter(letters[i]);
    return EncodeUtf8(letters);
}

std::string ErrorDisplayText(const std::string& message)
{
    if (message.empty())
        return message;
    // The last character's code, not its last byte: a multi-byte one is above ".".
    const std::u32string decoded = DecodeUtf8(message);
    // Letters and digits lie above ".", so "Disk full" gains a full stop, while "Stop!" stays as
    // it is.
    if (!decoded.empty() && decoded.back() > U'.')
        return message + '.';
    return message;
}

std::string ErrorMessageOf(const std::exception& error)
{
    if (const auto* known = dynamic_cast<const Error*>(&error))
        return known->Message();
    return error.what();
}
