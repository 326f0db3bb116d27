// Tarnwick's own start-up, exactly as its entry does it, ending once the
// window is on screen.
#include "ShownSignal.h"
#include "TApplication.h"
#include "Unit1.h"

int main(int /*argc*/, char* argv[])
{
    TApplication application(argv[0]);
    ShownSignal shown;
    Application->Initialize();
    Application->CreateForm(Form1);
    return Application->Run();
}
