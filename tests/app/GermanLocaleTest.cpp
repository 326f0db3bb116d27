#include "WindowFixture.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>

#include <clocale>
#include <string>

namespace {

using GermanLocaleTest = WindowFixture;

// True when the C library has the German locale (locale-gen made it).
bool germanLocaleInstalled()
{
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const bool installed = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    std::setlocale(LC_ALL, saved.c_str());
    return installed;
}

// Runs with LC_ALL=de_DE.UTF-8: the prompt takes the user's decimal comma,
// while the saved bytes stay exactly the same.
TEST_F(GermanLocaleTest, PromptUsesTheDecimalComma)
{
    if (!germanLocaleInstalled())
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (locale -a does not list it); "
                        "bash scripts/install-deps.sh --for=test generates it";
    // The locale exists, so a point here means the environment did not reach the test.
    ASSERT_EQ(QLocale::system().decimalPoint(), QStringLiteral(","))
        << "LC_ALL=de_DE.UTF-8 did not reach the test: QLocale::system() is "
        << QLocale::system().name().toStdString();
    const auto boxes = openWith(folder.write("in.lub", hexBytes("41 03 00 00 20 C0 42")),
                                {QMessageBox::Yes});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Replace 0x00000001 : -2,50000000 \r\n\r\n")))
        << boxes[0].text.toStdString();
    EXPECT_EQ(toHex(saveAs("out.lub")), "41 03 00 00 00 00 00 00 04 C0 42");
}

// Under the German locale the prompt's buttons take Qt's German texts, with
// their access keys: J answers Yes, N answers No, Escape cancels the rest.
TEST_F(GermanLocaleTest, PromptButtonsAndKeysFollowTheLanguage)
{
    if (!germanLocaleInstalled())
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (bash scripts/install-deps.sh --for=test)";
    if (!QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm")))
        GTEST_SKIP() << "Qt's German translations are not installed (qt6-translations-l10n: "
                        "bash scripts/install-deps.sh --for=start)";
    ModalScript script;
    script.chooseFile(folder.write("in.lub", hexBytes("41 03 00 00 20 C0 03 00 00 C0 3F 03 00 00 80 3F 42")));
    script.pressKey(Qt::Key_J).pressKey(Qt::Key_N).pressKey(Qt::Key_Escape);
    clickOpen(script);
    const auto& boxes = script.boxes();
    ASSERT_EQ(boxes.size(), 3u);
    for (const SeenBox& box : boxes) {
        EXPECT_EQ(box.buttonLabels, QStringList({"&Ja", "&Nein", "Abbrechen"}));
        EXPECT_EQ(box.defaultButton, QStringLiteral("Ja"));
    }
    EXPECT_EQ(toHex(saveAs("out.lub")), "41 03 00 00 00 00 00 00 04 C0 03 00 00 C0 3F 03 00 00 80 3F 42");
    // The same translations serve Qt's file dialog.
    ASSERT_EQ(script.dialogs().size(), 1u);
    EXPECT_TRUE(script.dialogs()[0].buttonLabels.contains(QStringLiteral("Abbrechen")))
        << script.dialogs()[0].buttonLabels.join(u',').toStdString();
}

} // namespace
