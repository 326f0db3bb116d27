#include "TApplication.h"
#include "Unit1.h"

// Reads no command-line arguments: only the program name reaches the toolkit.
int main(int /*argc*/, char* argv[])
{
    TApplication application(argv[0]);
    Application->Initialize();
    Application->CreateForm(Form1);
    return Application->Run();
}
