// A failed file call reports the program's message and, apart from it, the
// system's reason: Message() is what the window shows, what() adds the reason.
#include "Error.h"
#include "ReadWholeFile.h"
#include "SaveToFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Real file calls are made to fail in a folder created for the run, and the Error that each one
// throws is compared part by part. A row supplies the call, the message and the errno; the test
// fills the folder's path into the message, since the path is known only at run time. The folder
// must exist before the call, because two rows use the folder itself as the file and the other two
// need a missing entry inside it.
struct ReasonCase {
    const char* name;
    std::function<void(const std::string& folder)> call;
    std::string message; // "%s" stands for the folder
    int code;            // the errno whose words are the reason
};

void PrintTo(const ReasonCase& c, std::ostream* out) { *out << c.name; }

std::string inFolder(std::string text, const std::string& folder)
{
    // A text without the placeholder comes back unchanged. With the folder "/tmp/x", "Cannot open
    // file %s/missing.lub" becomes "Cannot open file /tmp/x/missing.lub".
    if (const auto at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, folder);
    return text;
}

const std::vector<std::uint8_t> someBytes{0x1B, 0x4C, 0x75, 0x61};

const ReasonCase reasonCases[] = {
    {"OpenMissingFile", [](const std::string& f) { (void)ReadWholeFile(f + "/missing.lub"); },
     "Cannot open file %s/missing.lub", ENOENT},
    {"OpenFolder", [](const std::string& f) { (void)ReadWholeFile(f); }, "Cannot open file %s", EISDIR},
    {"SaveIntoMissingFolder", [](const std::string& f) { SaveBytesToFile(f + "/none/out.lub", someBytes); },
     "Cannot create file %s/none/out.lub", ENOENT},
    {"SaveOntoFolder", [](const std::string& f) { SaveBytesToFile(f, someBytes); }, "Cannot create file %s",
     EISDIR},
};

class SystemReason : public testing::TestWithParam<ReasonCase> {};

TEST_P(SystemReason, IsKeptApartFromTheMessage)
{
    const ReasonCase& c = GetParam();
    // The process id keeps two runs at the same time from sharing a folder that either would
    // delete at its end.
    const fs::path folder = fs::temp_directory_path() / ("tarnwick-reason-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string name = folder.string();
    try {
        c.call(name);
        // Reached when the call returned normally; without it a call that wrongly succeeds would
        // skip the checks below and pass.
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        // The words are asked of the library, not written out, because they differ between
        // systems.
        const std::string reason = std::generic_category().message(c.code);
        EXPECT_EQ(error.Kind(), ErrorKind::File);
        EXPECT_EQ(error.Message(), inFolder(c.message, name));
        EXPECT_EQ(error.Reason(), reason);
        EXPECT_EQ(std::string(error.what()), inFolder(c.message, name) + ": " + reason);
        ASSERT_TRUE(error.File().has_value());
    }
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Table, SystemReason, testing::ValuesIn(reasonCases),
                         [](const testing::TestParamInfo<ReasonCase>& info) { return info.param.name; });

} // namespace
