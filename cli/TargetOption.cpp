/*
 * Turns the text of --to into a TargetOption, and that option with an input's layout into the
 * layout to write. ParseTarget needs no chunk, so a mistake in the wording is told before a layout
 * is known; ResolveTarget then takes the input's version and layout, and WidenedTarget adjusts a
 * resolved layout for widening. ParseTarget never yields Kind::Input, which is left for callers to
 * set.
 */
#include "TargetOption.h"

#include "Error.h"
#include "Options.h"
#include "Paths.h"

#include <string_view>

namespace {

std::uint8_t width(std::string_view field, std::string_view value)
{
    if (value == "4")
        return 4;
    if (value == "8")
        return 8;
    throw UsageError("--to: " + std::string(field) + "=" + std::string(value) +
                     ": the width is 4 or 8");
}

void setField(LayoutChanges& changes, std::string_view field, std::string_view value)
{
    if (field == "endian") {
        if (value == "little")
            changes.endian = Endian::Little;
        else if (value == "big")
            changes.endian = Endian::Big;
        else
            throw UsageError("--to: endian=" + std::string(value) + ": the byte order is little or big");
    } else if (field == "int") {
        changes.intSize = width(field, value);
    } else if (field == "size_t") {
        changes.sizeTSize = width(field, value);
    } else if (field == "instruction") {
        changes.instructionSize = width(field, value);
    } else if (field == "integer") {
        changes.integerSize = width(field, value);
    } else if (field == "number") {
        if (value == "float")
            changes.numberSize = 4;
        else if (value == "double")
            changes.numberSize = 8;
        else
            throw UsageError("--to: number=" + std::string(value) + ": numbers are float or double");
    } else {
        throw UsageError("--to: unknown field '" + std::string(field) +
                         "' (endian, int, size_t, instruction, number, integer)");
    }
}

// Knows the same six names as setField: one missing here would let a repeated field silently
// replace its first value. An unknown name counts as not given, so that setField is the one to
// refuse it.
bool given(const LayoutChanges& changes, std::string_view field)
{
    if (field == "endian")
        return changes.endian.has_value();
    if (field == "int")
        return changes.intSize.has_value();
    if (field == "size_t")
        return changes.sizeTSize.has_value();
    if (field == "instruction")
        return changes.instructionSize.has_value();
    if (field == "number")
        return changes.numberSize.has_value();
    if (field == "integer")
        return changes.integerSize.has_value();
    return false;
}

} // namespace

TargetOption ParseTarget(const std::string& text)
{
    TargetOption target;
    if (text == "host")
        return target;
    // Looked for before any splitting, so a file name may hold commas and equals signs: like=a,b=c
    // names the file a,b=c.
    if (text.starts_with("like=")) {
        target.kind = TargetOption::Kind::Like;
        target.likeFile = PathFromUtf8(text.substr(5));
        if (target.likeFile.empty())
            throw UsageError("--to like= needs a file");
        return target;
    }
    if (text.empty() || text.find('=') == std::string::npos)
        throw UsageError("--to: '" + text + "' is not host, like=FILE or FIELD=VALUE,...");
    target.kind = TargetOption::Kind::Fields;
    std::string_view rest = text;
    while (true) {
        const std::size_t comma = rest.find(',');
        // Without a comma, npos takes all that is left. For endian=big,int=4 the comma is at 10,
        // the item is endian=big and the rest becomes int=4; a comma at the very end leaves an
        // empty item, which is refused below.
        const std::string_view item = rest.substr(0, comma);
        const std::size_t equals = item.find('=');
        if (equals == std::string_view::npos)
            throw UsageError("--to: '" + std::string(item) + "' is not FIELD=VALUE");
        const std::string_view field = item.substr(0, equals);
        if (given(target.changes, field))
            throw UsageError("--to: " + std::string(field) + " given twice");
        setField(target.changes, field, item.substr(equals + 1));
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return target;
}

Layout ResolveTarget(const TargetOption& target, const Layout& input,
                     const std::optional<Layout>& like)
{
    switch (target.kind) {
    case TargetOption::Kind::Input:
        return input;
    case TargetOption::Kind::Host:
        return HostLayout(input.version);
    case TargetOption::Kind::Fields:
        return ApplyChanges(input, target.changes);
    case TargetOption::Kind::Like:
        break;
    }
    // Only Kind::Like comes this far, and `like` must then hold a layout, as it is read without a
    // test. The other kinds never look at it.
    if (like->version != input.version)
        throw Error(ErrorKind::Conversion, "the chunk is Lua " + VersionName(input.version) +
                                               ", " + PathText(target.likeFile) + " is Lua " +
                                               VersionName(like->version) +
                                               ": like= takes a chunk of the same version");
    return *like;
}

Layout WidenedTarget(Layout target) noexcept
{
    target.numberSize = 8;
    target.integralNumbers = false;
    // Versions before 5.3 keep the integer size they came with.
    if (target.version >= 0x53)
        target.integerSize = 8;
    return target;
}

std::string VersionName(std::uint8_t version)
{
    // The high four bits are the major version and the low four the minor: 0x53 gives 5.3.
    return std::to_string(version >> 4) + "." + std::to_string(version & 15);
}
