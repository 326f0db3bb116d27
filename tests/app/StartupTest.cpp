// A start-up that fails before the message loop: the error box says why and
// the program ends with a failure status.
#include "Exception.h"
#include "ModalScript.h"
#include "Startup.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(Startup, FormThatCannotBeCreatedIsShownAndFails)
{
    int status = 0;
    ModalScript script;
    script.press(QMessageBox::Ok);
    script.run([&] { status = RunApplication([] { throw Exception("The form cannot be created"); }); });
    EXPECT_EQ(status, EXIT_FAILURE);
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_EQ(script.boxes()[0].text, QStringLiteral("The form cannot be created."));
    EXPECT_EQ(script.boxes()[0].icon, QMessageBox::Critical);
}

} // namespace
