#include "Startup.h"
#include "TApplication.h"
#include "Unit1.h"

// Reads no command-line arguments: only the program name reaches the toolkit.
int main(int /*argc*/, char* argv[])
{
    return RunProgram(argv[0], [] { Application->CreateForm(Form1); });
}
