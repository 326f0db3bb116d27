// main() of the Windows window tests: the real application object, prepared
// as the program prepares it, with the program's window as its main form.
#include "TApplication.h"
#include "Unit1.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    TApplication application(argv[0]);
    application.Initialize();
    application.CreateForm(Form1);
    return RUN_ALL_TESTS();
}
