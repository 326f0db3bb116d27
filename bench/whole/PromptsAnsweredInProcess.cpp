// The benchmark's own answer function, in the program's process, in place of
// the message boxes: this file defines the Qt backend's ShowMessageBox and
// OpenQuestionDialog, linked in place of the backend's own qt/MessageBox.cpp
// (bench/gui.cmake). Open then runs exactly as in the program, its prompt
// series included, but a prompt costs an ordinary call, not a window: what
// remains is the work that Yes answers cause.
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

// A prompt series' box that shows nothing: the answerer answers each question.
class AnsweringBox final : public TPromptSeries::Box {
public:
    MessageResult Ask(const std::string& text) override
    {
        if (!answerer()) {
            notShown << QStringLiteral("unanswered prompt: ") + QString::fromStdString(text);
            return MessageResult::Cancel;
        }
        switch (answerer()(prompts++)) {
        case QMessageBox::Yes: return MessageResult::Yes;
        case QMessageBox::No: return MessageResult::No;
        default: return MessageResult::Cancel;
        }
    }
};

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
                             const MessageBoxStyle& /*style*/)
{
    notShown << QStringLiteral("error box: ") + text;
    return MessageResult::Ok;
}

std::unique_ptr<TPromptSeries::Box> OpenQuestionDialog(QWidget* /*owner*/, const QString& /*caption*/,
                                                       const MessageBoxStyle& /*style*/)
{
    return std::make_unique<AnsweringBox>();
}
