// Under a platform theme with fixed-font settings of its own: that the theme
// is in force and reports the font its settings name, so that the prompt
// tests run beside this one show what they claim.
#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace {

TEST(PlatformTheme, ReportsTheFixedFontOfItsSettings)
{
    const QString expected = qEnvironmentVariable("TARNWICK_REPORTED_FIXED_FONT"); // "family,points"
    ASSERT_FALSE(expected.isEmpty()) << "no TARNWICK_REPORTED_FIXED_FONT for this run";
    const QFont reported = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    EXPECT_EQ(QStringLiteral("%1,%2").arg(reported.family()).arg(reported.pointSize()), expected)
        << "the platform theme " << qgetenv("QT_QPA_PLATFORMTHEME").toStdString() << " is not in force";
}

} // namespace
