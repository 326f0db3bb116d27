#pragma once

#include "Conversion.h"
#include "Options.h"

// Converts every input of a convert, widen or fix-header run with `convert`,
// one file at a time, reporting each failure and going on. `suggestAsk` adds
// the hint to use --answers ask to errors in a chunk's structure where the
// window's scan can help (StructureHint).
[[nodiscard]] int ConvertFiles(const Options& options, const Converter& convert, bool suggestAsk);
