#include "WindowFixture.h"

#include <QLocale>

namespace {

using GermanLocaleTest = WindowFixture;

// Runs with LC_ALL=de_DE.UTF-8: the prompt takes the user's decimal comma,
// while the saved bytes stay exactly the same.
TEST_F(GermanLocaleTest, PromptUsesTheDecimalComma)
{
    ASSERT_EQ(QLocale::system().decimalPoint(), QStringLiteral(","))
        << "this test needs the German locale from its environment";
    const auto boxes = openWith(folder.write("in.lub", hexBytes("41 03 00 00 20 C0 42")),
                                {QMessageBox::Yes});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Replace 0x00000001 : -2,50000000 \r\n\r\n")))
        << boxes[0].text.toStdString();
    EXPECT_EQ(toHex(saveAs("out.lub")), "41 03 00 00 00 00 00 00 04 C0 42");
}

} // namespace
