#pragma once

#include "Layout.h"

#include <filesystem>
#include <optional>
#include <string>

// What --to names: the layout each output is written in, given its input's.
struct TargetOption {
    enum class Kind {
        Input,  // the input's own layout (widen without --to)
        Host,   // HostLayout of the chunk's version
        Like,   // the layout of the chunk `likeFile` (of the same version)
        Fields, // the input's layout with `changes` applied
    };
    Kind kind = Kind::Host;
    std::filesystem::path likeFile;
    LayoutChanges changes;
};

// Reads the value of --to: "host", "like=FILE" or "FIELD=VALUE,..." with the
// fields endian, int, size_t, instruction, number and integer. Throws
// UsageError naming the field or value it cannot take.
[[nodiscard]] TargetOption ParseTarget(const std::string& text);

// The layout a chunk laid out as `input` is written in. `like` is the layout
// read from the like=FILE chunk (Kind::Like). Throws Error (ErrorKind::Conversion)
// when that chunk is of another Lua version than the input.
[[nodiscard]] Layout ResolveTarget(const TargetOption& target, const Layout& input,
                                   const std::optional<Layout>& like);

// widen's target: the one resolved, with numbers made 8-byte doubles (and
// 5.3 and 5.4 integers 8 bytes), as widening means.
[[nodiscard]] Layout WidenedTarget(Layout target) noexcept;

// "5.0" to "5.4".
[[nodiscard]] std::string VersionName(std::uint8_t version);
