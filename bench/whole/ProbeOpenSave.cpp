// Tarnwick's entry, exactly as the program runs it, with a scripted user in
// the same process: once the window is shown it clicks Open, chooses <input>,
// answers every prompt (Yes to every <yes-every>-th, counted from the first;
// No to the others; 0 for No to all), does that <opens> times, then clicks
// Save, chooses <output> and closes the window. Prints the number of prompts.
// Built twice: the prompts in real message boxes, or answered in process
// (see PromptRoute.h).
//   probe_open_save <input> <output> <yes-every> <opens>
#include "PromptRoute.h"
#include "QtForm.h"
#include "QuietOffscreen.h"
#include "ScriptedUser.h"
#include "TApplication.h"
#include "Unit1.h"

#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// With TARNWICK_PROBE_TIMELINE=<file>, each step's name and the time it ended
// on the monotonic clock are appended to <file>, to see where a run's time goes.
void mark(const char* step)
{
    static std::FILE* const timeline = [] {
        const char* path = std::getenv("TARNWICK_PROBE_TIMELINE");
        return path != nullptr && *path != '\0' ? std::fopen(path, "a") : nullptr;
    }();
    if (timeline == nullptr)
        return;
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(timeline, "%ld.%09ld %s\n", long(now.tv_sec), long(now.tv_nsec), step);
    std::fflush(timeline);
}

} // namespace

int main(int argc, char* argv[])
{
    mark("main");
    qInstallMessageHandler(QuietOffscreen);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <input> <output> <yes-every> <opens>\n", argv[0]);
        return 2;
    }
    const QString input = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    const int yesEvery = std::atoi(argv[3]);
    const int opens = std::atoi(argv[4]);

    TApplication application(argv[0]);
    QStringList fileNames;
    for (int i = 0; i < opens; ++i)
        fileNames << input;
    fileNames << output;
    const ScriptedUser::Answerer answer = [yesEvery](int prompt) {
        return yesEvery > 0 && prompt % yesEvery == 0 ? QMessageBox::Yes : QMessageBox::No;
    };
    ScriptedUser user(fileNames, answer);
    RoutePrompts(answer);

    user.OnStep(mark);
    Application->Initialize();
    Application->CreateForm(Form1);
    QWidget* window = QtWidgetOf(*Form1);
    user.WhenExposed(window, [window, opens] {
        auto* open = window->findChild<QPushButton*>(QStringLiteral("Button1"));
        auto* save = window->findChild<QPushButton*>(QStringLiteral("Button2"));
        mark("window exposed");
        if (open != nullptr && save != nullptr) {
            for (int i = 0; i < opens; ++i) {
                open->click();
                mark("Open done");
            }
            save->click();
            mark("Save done");
        }
        window->close();
    });
    const int code = Application->Run();
    mark("loop ended");

    const QStringList problems = user.Problems() + BoxesNotShown();
    for (const QString& problem : problems)
        std::fprintf(stderr, "%s\n", problem.toLocal8Bit().constData());
    if (!problems.isEmpty() || !user.AllFileNamesUsed())
        return 1;
    std::printf("prompts %d\n", user.Prompts() + PromptsAnsweredInProcess());
    return code;
}
