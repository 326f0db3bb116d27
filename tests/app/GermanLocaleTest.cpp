#include "WindowFixture.h"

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

} // namespace
