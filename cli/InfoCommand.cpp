#include "Commands.h"
#include "ConvertChunk.h"
#include "Error.h"
#include "ErrorLine.h"
#include "JsonText.h"
#include "LayoutConversion.h"
#include "LoadVerdict.h"
#include "Paths.h"
#include "ReadInput.h"
#include "Report.h"
#include "StandardOutput.h"
#include "TargetOption.h"

#include <string>

namespace {

std::string layoutLine(const Layout& l)
{
    std::string line = "Lua " + VersionName(l.version) + ", " +
                       (l.endian == Endian::Little ? "little" : "big") + "-endian";
    if (l.version != 0x54)
        line += ", int " + std::to_string(l.intSize) + ", size_t " + std::to_string(l.sizeTSize);
    line += ", instruction " + std::to_string(l.instructionSize);
    if (l.version == 0x50) {
        const auto& w = l.fieldWidths;
        line += " (op " + std::to_string(w[0]) + ", A " + std::to_string(w[1]) + ", B " +
                std::to_string(w[2]) + ", C " + std::to_string(w[3]) + ")";
    }
    if (l.version >= 0x53)
        line += ", integer " + std::to_string(l.integerSize);
    line += ", number " + std::to_string(l.numberSize) +
            (l.integralNumbers ? " (integer)" : " (floating-point)");
    return line;
}

std::string countsLine(const ChunkSummary& chunk)
{
    std::string line = std::to_string(chunk.functions) +
                       (chunk.functions == 1 ? " function, " : " functions, ");
    if (chunk.layout.version < 0x53)
        return line + std::to_string(chunk.floatConstants) + " number constants";
    return line + std::to_string(chunk.floatConstants) + " float constants, " +
           std::to_string(chunk.integerConstants) + " integer constants";
}

void printInfo(const std::string& name, const ChunkSummary& chunk)
{
    std::string text = name + ": " + layoutLine(chunk.layout) + "\n";
    text += name + ": " + countsLine(chunk) + "\n";
    if (chunk.prefixBytes > 0)
        text += name + ": a first line starting with '#' (" + std::to_string(chunk.prefixBytes) +
                " bytes) before the chunk\n";
    if (chunk.trailingBytes > 0)
        text += name + ": " + std::to_string(chunk.trailingBytes) +
                " bytes after the main function, which stock Lua ignores\n";
    text += name + ": " + LoadVerdict(chunk.layout, HostLayout(chunk.layout.version)) + "\n";
    PrintOut(text);
}

// --json: one object per file and line. Every object has the same keys; a
// field the chunk's version lacks, or that a file which is not a chunk has
// not, is null.
struct JsonObject {
    std::string text = "{";
    JsonObject& Add(const char* key, const std::string& json)
    {
        text += (text.size() > 1 ? ", \"" : "\"") + std::string(key) + "\": " + json;
        return *this;
    }
};

constexpr const char* Null = "null";

std::string number(std::size_t value)
{
    return std::to_string(value);
}

std::string jsonInfo(const std::string& name, const ChunkSummary* chunk, const char* kind,
                     const std::string& note, const std::string& error)
{
    JsonObject o;
    o.Add("file", JsonString(name));
    o.Add("kind", kind ? JsonString(kind) : Null);
    if (chunk == nullptr) {
        for (const char* key : {"version", "endianness", "int", "size_t", "instruction",
                                "instruction_fields", "integer", "number_size", "number_kind",
                                "functions", "number_constants", "integer_constants",
                                "prefix_bytes", "trailing_bytes", "stock_lua_loads",
                                "stock_lua_refuses", "stock_lua"})
            o.Add(key, Null);
    } else {
        const Layout& l = chunk->layout;
        const bool v54 = l.version == 0x54, integers = l.version >= 0x53;
        const Layout host = HostLayout(l.version);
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
    o.Add("note", note.empty() ? Null : JsonString(note));
    o.Add("error", error.empty() ? Null : JsonString(error));
    return o.text + "}\n";
}

// One file's info; false when it is not a chunk (told on standard error too).
bool infoOf(const std::filesystem::path& file, bool json)
{
    const std::string name = PathText(file);
    try {
        const ByteBuffer bytes = ReadInput(file);
        switch (ClassifyChunk(bytes)) {
        case ChunkKind::LuaJit:
            PrintOut(json ? jsonInfo(name, nullptr, "luajit", LuaJitText, {})
                          : name + ": " + LuaJitText + "\n");
            return true;
        case ChunkKind::Empty:
            PrintError(file, "empty file");
            if (json)
                PrintOut(jsonInfo(name, nullptr, nullptr, {}, "empty file"));
            return false;
        case ChunkKind::Lua:
        case ChunkKind::NotAChunk:
            break;
        }
        const ChunkSummary chunk = InspectChunk(bytes);
        if (json)
            PrintOut(jsonInfo(name, &chunk, "lua", {}, {}));
        else
            printInfo(name, chunk);
        return true;
    } catch (const Error& error) {
        const ErrorLine line = ErrorLineFor(error, file);
        PrintError(line);
        if (json)
            PrintOut(jsonInfo(name, nullptr, nullptr, {}, line.reason));
        return false;
    }
}

} // namespace

int RunInfo(const Options& options)
{
    int status = 0;
    for (const std::filesystem::path& file : options.inputs)
        if (!infoOf(file, options.json))
            status = 1;
    return status;
}
