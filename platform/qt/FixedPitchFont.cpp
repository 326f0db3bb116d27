#include "FixedPitchFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace {

[[nodiscard]] bool resolvesFixedPitch(const QFont& font)
{
    return QFontInfo(font).fixedPitch();
}

// `family` at the size of `size`, with the hints that lead font matching to a
// typewriter face where the family itself is missing.
[[nodiscard]] QFont monospaceLike(const QString& family, const QFont& size)
{
    QFont font(size);
    font.setFamilies({family});
    font.setStyleHint(QFont::TypeWriter, QFont::PreferMatch);
    font.setFixedPitch(true);
    return font;
}

} // namespace

QFont FixedPitchFont(const QFont& candidate)
{
    if (resolvesFixedPitch(candidate))
        return candidate;
    const QFont monospace = monospaceLike(QStringLiteral("monospace"), candidate);
    if (resolvesFixedPitch(monospace))
        return monospace;
    // No alias for it here: the first installed family that is fixed-pitch.
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families)
        if (QFontDatabase::isFixedPitch(family)) {
            const QFont installed = monospaceLike(family, candidate);
            if (resolvesFixedPitch(installed))
                return installed;
        }
    return monospace;
}

QFont SystemFixedPitchFont()
{
    return FixedPitchFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}
