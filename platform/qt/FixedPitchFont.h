#pragma once

#include <QFont>

// `candidate` where the face it resolves to really is fixed-pitch; otherwise a
// monospace face of the same size. Platform themes may report a proportional
// face as the system's "fixed" font.
[[nodiscard]] QFont FixedPitchFont(const QFont& candidate);

// The system's fixed font, checked as above: the font of text in columns.
[[nodiscard]] QFont SystemFixedPitchFont();
