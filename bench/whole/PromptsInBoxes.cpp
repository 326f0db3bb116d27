// The program shows its own message boxes; the scripted user answers them.
#include "PromptRoute.h"

void RoutePrompts(ScriptedUser::Answerer /*answerer*/)
{
}

int PromptsAnsweredInProcess()
{
    return 0;
}

QStringList BoxesNotShown()
{
    return {};
}
