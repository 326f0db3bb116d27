/*
 * Turns the command line into an Options value or throws UsageError. Requests for help or the
 * version are looked for first, so they are answered even where the rest of the line would be
 * refused. Otherwise the first argument picks the command, and one loop sorts the others into
 * inputs and options, checking each option against the command's table before storing it. Rules
 * that join several options are tested after the loop, so they do not depend on the order in which
 * options are given.
 */
#include "Options.h"

#include "Paths.h"
#include "StrToInt.h"

#include <initializer_list>
#include <map>
#include <set>
#include <string_view>

namespace {

// A command added here also needs an entry in the table below, even an empty one, because
// ParseOptions looks it up with at(), which throws when the key is missing.
const std::map<std::string_view, Command> Commands = {
    {"convert", Command::Convert},
    {"widen", Command::Widen},
    {"plan", Command::Plan},
    {"fix-header", Command::FixHeader},
    {"info", Command::Info},
};

// The options each command takes.
const std::map<Command, std::set<std::string_view>> Allowed = {
    {Command::Convert, {"-o", "-d", "--to", "--exact", "--verbose", "--in-place", "--quiet"}},
    {Command::Widen,
     {"-o", "-d", "--to", "--answers", "--offset", "--fix-header", "--in-place", "--quiet"}},
    {Command::FixHeader, {"-o", "-d", "--in-place", "--quiet"}},
    {Command::Plan, {"--offset"}},
    {Command::Info, {"--json"}},
};

// An option with a value must be listed here as well as in the table: both the parsing loop and
// the search for --help rely on this to step over the value.
bool takesValue(std::string_view option)
{
    return option == "-o" || option == "-d" || option == "--answers" || option == "--offset" ||
           option == "--to";
}

// Expects an option already found in the command's table; a name without a branch here would be
// dropped silently. `value` is empty for options that take none.
void setOption(Options& options, std::string_view option, const std::string& value)
{
    if ((option == "-o" || option == "-d") && value.empty())
        throw UsageError(std::string(option) + " needs a file name, not an empty one");
    if (option == "-o") {
        // Set for "-" too, so that the checks on combinations count standard output as an output
        // file.
        options.outputFile = PathFromUtf8(value);
        options.toStandardOutput = value == "-";
    } else if (option == "-d") {
        options.outputFolder = PathFromUtf8(value);
    } else if (option == "--answers") {
        // Any word other than auto and ask is the path of a plan file; a file named ask can still
        // be given as ./ask.
        if (value == "auto") {
            options.answers = AnswerMode::Auto;
        } else if (value == "ask") {
            options.answers = AnswerMode::Ask;
        } else {
            if (value.empty())
                throw UsageError("--answers needs auto, ask or a plan file");
            options.answers = AnswerMode::PlanFile;
            options.planFile = PathFromUtf8(value);
        }
    } else if (option == "--offset") {
        const std::optional<std::int32_t> threshold = TryStrToInt(value);
        if (!threshold)
            throw UsageError("--offset: '" + value + "' is not a valid integer value");
        options.threshold = *threshold;
        // Kept apart from the number, since --offset 0 equals the default and would otherwise look
        // as if it had not been given.
        options.offsetGiven = true;
    } else if (option == "--to") {
        options.target = ParseTarget(value);
    } else if (option == "--exact") {
        options.exact = true;
    } else if (option == "--verbose") {
        options.verbose = true;
    } else if (option == "--fix-header") {
        options.fixHeader = true;
    } else if (option == "--in-place") {
        options.inPlace = true;
    } else if (option == "--quiet") {
        options.quiet = true;
    } else if (option == "--json") {
        options.json = true;
    }
}

void checkCombination(const Options& options)
{
    const bool file = options.outputFile.has_value();
    const bool folder = options.outputFolder.has_value();
    if (options.inputs.empty())
        throw UsageError("no input file given");
    // plan and info leave before the output rules: neither takes -o, -d or --in-place, so the test
    // for an output would always refuse them.
    switch (options.command) {
    case Command::Plan:
        if (options.inputs.size() != 1)
            throw UsageError("plan takes one input file");
        return;
    case Command::Info:
        return;
    default:
        break;
    }
    if (file && folder)
        throw UsageError("-o and -d cannot be given together");
    if (file && options.inputs.size() != 1)
        throw UsageError("-o takes one input file; use -d OUTDIR for several");
    if (!file && !folder && !options.inPlace)
        throw UsageError("no output given: -o OUT, -d OUTDIR or --in-place");
    // Only widen can arrive here with this flag or the next one set, as plan, which takes --offset
    // too, has already returned.
    if (options.offsetGiven && options.answers == AnswerMode::Auto)
        throw UsageError("--offset applies to --answers ask or a plan file, not to auto");
    if (options.fixHeader && options.answers == AnswerMode::Auto)
        throw UsageError("--fix-header applies to --answers ask or a plan file; auto sets the "
                         "header itself");
    if (options.command != Command::Widen || !options.target)
        return;
    // widen makes numbers doubles: a target that names narrower ones is convert's.
    const LayoutChanges& changes = options.target->changes;
    if (changes.numberSize == 4 || changes.integerSize == 4)
        throw UsageError("widen makes numbers 8 bytes: use convert for number=float or integer=4");
    if (options.answers != AnswerMode::Auto)
        throw UsageError("--to applies to --answers auto: the window's scan keeps the layout");
}

// Whether one of `names` stands where an option can: not after "--", not
// as the value of an option that takes one ("-o --help" names a file).
bool asksFor(const std::vector<std::string>& arguments, std::initializer_list<std::string_view> names)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--")
            return false;
        for (const std::string_view name : names)
            if (argument == name)
                return true;
        // A joined form such as --to=host or -oFILE does not match, so the argument after it is
        // still examined.
        if (takesValue(argument))
            ++i; // its value, whatever it looks like
    }
    return false;
}

} // namespace

Options ParseOptions(const std::vector<std::string>& arguments)
{
    Options options;
    // Comes before the test for an empty command line and for an unknown command; when help and
    // version are both asked for, help wins.
    if (asksFor(arguments, {"--help", "-h"}))
        return options; // Command::Help
    if (asksFor(arguments, {"--version"})) {
        options.command = Command::Version;
        return options;
    }
    if (arguments.empty())
        throw UsageError("no command given");
    const auto command = Commands.find(arguments.front());
    if (command == Commands.end())
        throw UsageError("unknown command '" + arguments.front() + "'");
    options.command = command->second;

    std::set<std::string> seen;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        // A lone "-" counts as an input, and after "--" so does everything that is not empty, even
        // "-o" or a second "--".
        if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
            if (argument.empty())
                throw UsageError("an empty argument is not a file name");
            options.inputs.push_back(PathFromUtf8(argument));
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::string value;
        // Kept apart from `value` because --answers= gives an empty one, which has to reach
        // setOption and be refused there instead of the next argument being taken.
        bool valueGiven = false;
        // Only long options are split, and at the first '=': --to=number=float gives --to and
        // number=float, while -oa=b keeps the sign in the file name.
        if (const std::size_t equals = argument.find('='); argument.starts_with("--") &&
                                                             equals != std::string::npos) {
            value = argument.substr(equals + 1);
            argument.resize(equals);
            valueGiven = true;
        }
        // A bare -o is too short for this and takes the next argument instead. Other joined
        // letters, such as -qx, stay whole and fail the table check below.
        if (argument.size() > 2 && argument[1] != '-' && takesValue(argument.substr(0, 2))) {
            value = argument.substr(2); // -oFILE, -dOUTDIR
            argument.resize(2);
            valueGiven = true;
        }
        // Renamed before the next two checks, so the tables need only the long name and "-q
        // --quiet" counts as given twice.
        if (argument == "-q")
            argument = "--quiet";
        if (!Allowed.at(options.command).contains(argument))
            throw UsageError("'" + argument + "' is not an option of " + arguments.front());
        if (!seen.insert(argument).second)
            throw UsageError(argument + " given twice");
        if (takesValue(argument) && !valueGiven) {
            if (i + 1 >= arguments.size())
                throw UsageError(argument + " needs a value");
            // Moving `i` on keeps the loop from reading the value again as an input or option. It
            // is taken even when it starts with '-', in step with asksFor.
            value = arguments[++i];
        } else if (!takesValue(argument) && valueGiven) {
            throw UsageError(argument + " takes no value");
        }
        setOption(options, argument, value);
    }
    checkCombination(options);
    return options;
}
