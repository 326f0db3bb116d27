// The benchmark's own answer function, in the program's process, in place of
// the message box: this file defines the Qt backend's ShowMessageBox, linked
// in place of the backend's own qt/MessageBox.cpp (bench/gui.cmake). Open
// then runs exactly as in the program, but a prompt costs an ordinary call,
// not a window: what remains is the work that Yes answers cause.
#include "PromptRoute.h"
#include "QtMessageBox.h"

#include <utility>

namespace {

ScriptedUser::Answerer& answerer()
{
    static ScriptedUser::Answerer function;
    return function;
}

int prompts = 0;
QStringList notShown;

} // namespace

void RoutePrompts(ScriptedUser::Answerer answerFunction)
{
    answerer() = std::move(answerFunction);
}

int PromptsAnsweredInProcess()
{
    return prompts;
}

QStringList BoxesNotShown()
{
    return notShown;
}

MessageResult ShowMessageBox(QWidget* /*owner*/, const QString& text, const QString& /*caption*/,
                             const MessageBoxStyle& style)
{
    if (style.buttons != MessageButtons::YesNoCancel || !answerer()) {
        notShown << QStringLiteral("error box: ") + text;
        return MessageResult::Ok;
    }
    switch (answerer()(prompts++)) {
    case QMessageBox::Yes: return MessageResult::Yes;
    case QMessageBox::No: return MessageResult::No;
    default: return MessageResult::Cancel;
    }
}

void CloseKeptQuestion()
{
    // No box is shown here, so none is kept.
}
