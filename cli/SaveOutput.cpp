#include "SaveOutput.h"

#include "Exception.h"
#include "Paths.h"
#include "SaveToFile.h"

#include <system_error>

void SaveOutput(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const std::filesystem::path folder = PathFromUtf8(path).parent_path();
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error)
            throw Exception("Cannot create folder " + Utf8FromPath(folder) + ": " + error.message());
    }
    SaveBytesToFile(path, bytes);
}
