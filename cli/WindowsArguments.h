#pragma once

#include <string>
#include <vector>

// Windows: the arguments after the program name from the wide command line,
// in UTF-8, with wildcards (* and ?) in the last part of an input's name
// expanded as a Unix shell would (sorted; a pattern matching nothing stays as
// it is). The values of -o, -d, --answers, --offset and --to are not expanded.
[[nodiscard]] std::vector<std::string> WindowsArguments();

