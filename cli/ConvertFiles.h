#pragma once

#include "Conversion.h"
#include "Options.h"

// Converts every input of a convert, widen or fix-header run with `convert`,
// reporting each failure and going on: several files at once where the
// structure answers (ConvertTogether), one at a time where a plan or the
// terminal does, everything told in the files' order either way. `suggestAsk` adds
// the hint to use --answers ask to errors in a chunk's structure where the
// window's scan can help (StructureHint).
[[nodiscard]] int ConvertFiles(const Options& options, const Converter& convert, bool suggestAsk);
