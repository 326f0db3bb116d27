#pragma once

#include "ConvertChunk.h"

#include <string>

// The line of info --json for one file: one JSON object, ending in a line
// end. Every object has the same keys, in the same order; a field that the
// chunk's version lacks, or that a file which is not a chunk has not, is
// null. `chunk` is null for LuaJIT bytecode (`kind` "luajit", what it is in
// `note`) and for a file that is not a chunk (`kind` null, why in `error`).
[[nodiscard]] std::string InfoJsonLine(const std::string& name, const ChunkSummary* chunk,
                                       const char* kind, const std::string& note,
                                       const std::string& error);
