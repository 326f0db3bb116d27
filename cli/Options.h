#pragma once

#include "TargetOption.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A wrong command line: the message is shown with a pointer to --help, exit status 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class Command { Help, Version, Convert, Widen, Plan, FixHeader, Info };

// How widen answers the candidates.
enum class AnswerMode { Auto, Ask, PlanFile };

struct Options {
    Command command = Command::Help;
    std::vector<std::filesystem::path> inputs;
    std::optional<std::filesystem::path> outputFile;   // -o
    bool toStandardOutput = false;                     // -o -: the bytes on standard output
    std::optional<std::filesystem::path> outputFolder; // -d
    AnswerMode answers = AnswerMode::Auto;
    std::filesystem::path planFile;                    // with AnswerMode::PlanFile
    std::int32_t threshold = 0;              // --offset
    bool offsetGiven = false;
    bool fixHeader = false;
    std::optional<TargetOption> target;      // --to; convert's default is host, widen's the input
    bool exact = false;                      // --exact: a constant that would round fails the file
    bool verbose = false;                    // --verbose: every rounded constant listed
    bool inPlace = false;
    bool quiet = false;
    bool json = false;                       // info --json: one JSON object per file and line
};

// Reads the arguments (UTF-8) after the program name. Throws UsageError.
[[nodiscard]] Options ParseOptions(const std::vector<std::string>& arguments);

// The text of --help and of --version.
[[nodiscard]] std::string HelpText();
[[nodiscard]] std::string VersionText();
