/*
 * Builds the one-line JSON object for a file, from a chunk's summary or, without one, from the
 * kind, note and error alone. Both branches of InfoJsonLine add the same keys in the same order,
 * with null for what does not apply, so the object's shape does not depend on the file. Values
 * reach JsonObject as finished JSON: text goes through JsonString first, while numbers and
 * literals go in as they are.
 */
#include "InfoJson.h"

#include "JsonText.h"
#include "LoadVerdict.h"
#include "TargetOption.h"

#include <vector>

namespace {

// An object built key by key, each value already JSON.
struct JsonObject {
    std::string text = "{";
    JsonObject& Add(const char* key, const std::string& json)
    {
        // The text starts as a lone brace, so a length above 1 means a key is already there and a
        // comma is due. The closing brace is left to the caller.
        text += (text.size() > 1 ? ", \"" : "\"") + std::string(key) + "\": " + json;
        return *this;
    }
};

constexpr const char* Null = "null";

std::string number(std::size_t value)
{
    return std::to_string(value);
}

} // namespace

std::string InfoJsonLine(const std::string& name, const ChunkSummary* chunk, const char* kind,
                         const std::string& note, const std::string& error)
{
    JsonObject o;
    o.Add("file", JsonString(name));
    o.Add("kind", kind ? JsonString(kind) : Null);
    if (chunk == nullptr) {
        // Must match the chain of Add calls in the other branch, key for key and in order; a key
        // added to one branch alone would be absent for some files.
        for (const char* key : {"version", "endianness", "int", "size_t", "instruction",
                                "instruction_fields", "integer", "number_size", "number_kind",
                                "functions", "number_constants", "integer_constants",
                                "prefix_bytes", "trailing_bytes", "stock_lua_loads",
                                "stock_lua_refuses", "stock_lua"})
            o.Add(key, Null);
    } else {
        const Layout& l = chunk->layout;
        // 5.4 gets null for int and size_t; versions before 5.3 get null for integer and
        // integer_constants.
        const bool v54 = l.version == 0x54, integers = l.version >= 0x53;
        const Layout host = HostLayout(l.version);
        // The array is opened here and closed only when it is added: no refusals give [] together
        // with stock_lua_loads true.
        std::string fields = Null, refuses = "[";
        if (l.version == 0x50) {
            const auto& w = l.fieldWidths;
            fields = "{\"op\": " + number(w[0]) + ", \"a\": " + number(w[1]) + ", \"b\": " +
                     number(w[2]) + ", \"c\": " + number(w[3]) + "}";
        }
        const std::vector<std::string> refused = LoadRefusals(l, host);
        for (std::size_t i = 0; i < refused.size(); ++i)
            refuses += (i > 0 ? ", " : "") + JsonString(refused[i]);
        o.Add("version", JsonString(VersionName(l.version)))
            .Add("endianness", l.endian == Endian::Little ? "\"little\"" : "\"big\"")
            .Add("int", v54 ? Null : number(l.intSize))
            .Add("size_t", v54 ? Null : number(l.sizeTSize))
            .Add("instruction", number(l.instructionSize))
            .Add("instruction_fields", fields)
            .Add("integer", integers ? number(l.integerSize) : Null)
            .Add("number_size", number(l.numberSize))
            .Add("number_kind", l.integralNumbers ? "\"integer\"" : "\"floating-point\"")
            .Add("functions", number(chunk->functions))
            .Add("number_constants", number(chunk->floatConstants))
            .Add("integer_constants", integers ? number(chunk->integerConstants) : Null)
            .Add("prefix_bytes", number(chunk->prefixBytes))
            .Add("trailing_bytes", number(chunk->trailingBytes))
            .Add("stock_lua_loads", refused.empty() ? "true" : "false")
            .Add("stock_lua_refuses", refuses + "]")
            .Add("stock_lua", JsonString(LoadVerdict(l, host)));
    }
    // An empty note or error means there is none, and is written as null instead of "".
    o.Add("note", note.empty() ? Null : JsonString(note));
    o.Add("error", error.empty() ? Null : JsonString(error));
    return o.text + "}\n";
}

