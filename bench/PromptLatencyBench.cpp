// From the answer to one prompt to the next prompt shown, through the real
// window: Open of a file with many candidates, each prompt answered with
// Enter the moment it is shown, as when a user holds Enter (the program's box
// stays open and only its text changes; ScriptedUser.h says which moment
// counts as shown). The floor is a bare QMessageBox with the same text and
// buttons, a new box for each prompt, shown and answered the same way in a
// loop. Both run in this process, alternating, for several
// rounds; prints the medians in milliseconds and the ratio of each round.
//   bench_prompt_latency
// Environment: TARNWICK_BENCH_ROUNDS (default 9), TARNWICK_BENCH_PROMPTS (per
// round, default 200). The platform is QT_QPA_PLATFORM (offscreen unless
// set; xcb needs DISPLAY, e.g. Xvfb).
#include "BuildPrompt.h"
#include "Locale.h"
#include "Machine.h"
#include "QtEnvironment.h"
#include "QtForm.h"
#include "QuietOffscreen.h"
#include "ScriptedUser.h"
#include "Spread.h"
#include "TApplication.h"
#include "Unit1.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = ScriptedUser::Clock;

int settingFromEnvironment(const char* name, int fallback, int least)
{
    const char* value = std::getenv(name);
    return std::max(least, value != nullptr ? std::atoi(value) : fallback);
}

// `prompts` candidates 64 bytes apart, each with a single after it; nothing
// else is a byte 3.
std::vector<std::uint8_t> inputWithCandidates(int prompts)
{
    std::vector<std::uint8_t> bytes(std::size_t(prompts + 1) * 64);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(0x40 + i % 32);
    for (int k = 1; k <= prompts; ++k) {
        const std::size_t at = std::size_t(k) * 64;
        const std::uint8_t single[] = {3, 0x00, 0x00, 0xC0, 0x3F};
        std::copy(single, single + 5, bytes.begin() + std::ptrdiff_t(at) - 32);
    }
    return bytes;
}

// In milliseconds, for each prompt but the last: from its answer to the next
// prompt shown, and from its being shown to the next one's (the whole cycle,
// with the box's own painting and the queued answer).
struct Intervals {
    std::vector<double> answerToShown;
    std::vector<double> shownToShown;
};

Intervals intervalsOf(const ScriptedUser& user)
{
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    Intervals intervals;
    const auto& shown = user.PromptShown();
    const auto& answered = user.PromptAnswered();
    for (std::size_t i = 0; i + 1 < shown.size() && i < answered.size(); ++i) {
        intervals.answerToShown.push_back(ms(shown[i + 1] - answered[i]));
        intervals.shownToShown.push_back(ms(shown[i + 1] - shown[i]));
    }
    return intervals;
}

const ScriptedUser::Answerer alwaysYes = [](int) { return QMessageBox::Yes; };

// Tarnwick's Open of `path`: every prompt answered Yes with Enter.
Intervals throughTheWindow(QWidget* window, const QString& path, int prompts)
{
    ScriptedUser user({path}, alwaysYes, true);
    window->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    if (user.Prompts() != prompts || !user.Problems().isEmpty()) {
        std::fprintf(stderr, "Open showed %d prompts instead of %d\n", user.Prompts(), prompts);
        std::exit(1);
    }
    return intervalsOf(user);
}

// The floor: a bare box with each prompt's text, in a loop.
Intervals bareBoxes(QWidget* window, const std::vector<QString>& texts)
{
    ScriptedUser user({}, alwaysYes, true);
    for (const QString& text : texts) {
        QMessageBox box(window);
        box.setWindowTitle(QStringLiteral("Replace?"));
        box.setText(text);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        (void)box.exec();
    }
    return intervalsOf(user);
}

} // namespace

int main(int argc, char* argv[])
{
    PrepareQtEnvironment();
    qInstallMessageHandler(QuietOffscreen);
    const int rounds = settingFromEnvironment("TARNWICK_BENCH_ROUNDS", 9, 5);
    const int prompts = settingFromEnvironment("TARNWICK_BENCH_PROMPTS", 200, 10);
    (void)argc;

    TApplication application(argv[0]);
    Application->Initialize();
    Application->CreateForm(Form1);
    QWidget* window = QtWidgetOf(*Form1);
    window->show();

    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("prompts.lub"));
    const std::vector<std::uint8_t> input = inputWithCandidates(prompts);
    std::ofstream(path.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
    std::vector<QString> texts;
    for (int k = 1; k <= prompts; ++k)
        texts.push_back(QString::fromStdString(
            BuildPrompt(input, std::size_t(k) * 64 - 32, DecimalSeparator())));

    std::printf("From one prompt's answer to the next prompt shown (QT_QPA_PLATFORM=%s), "
                "%d prompts per round, answered with Enter once shown\n",
                std::getenv("QT_QPA_PLATFORM"), prompts);
    machine::PrintDescription();

    // Once each, unmeasured: fonts, styles and the file dialog are loaded.
    (void)throughTheWindow(window, path, prompts);
    (void)bareBoxes(window, texts);

    std::vector<double> ours, bare, ratios, oursCycle, bareCycle, cycleRatios;
    for (int round = 0; round < rounds; ++round) {
        Intervals a, b;
        if (round % 2 == 0) {
            a = throughTheWindow(window, path, prompts);
            b = bareBoxes(window, texts);
        } else {
            b = bareBoxes(window, texts);
            a = throughTheWindow(window, path, prompts);
        }
        ours.push_back(SpreadOf(a.answerToShown).median);
        bare.push_back(SpreadOf(b.answerToShown).median);
        ratios.push_back(ours.back() / bare.back());
        oursCycle.push_back(SpreadOf(a.shownToShown).median);
        bareCycle.push_back(SpreadOf(b.shownToShown).median);
        cycleRatios.push_back(oursCycle.back() / bareCycle.back());
        std::printf("  round %d (medians of %zu prompts): answer to next shown: Tarnwick %.2f ms, "
                    "bare box %.2f ms; shown to next shown: Tarnwick %.2f ms, bare box %.2f ms\n",
                    round + 1, a.answerToShown.size(), ours.back(), bare.back(), oursCycle.back(),
                    bareCycle.back());
    }
    const auto line = [](const char* label, const std::vector<double>& figures, const char* goal) {
        std::printf("  %-42s ", label);
        PrintSpread("%.2f", SpreadOf(figures));
        std::printf("%s\n", goal);
    };
    line("answer to next shown, Tarnwick, ms", ours, "");
    line("answer to next shown, bare QMessageBox, ms", bare, "");
    line("answer to next shown, Tarnwick / bare", ratios, "   goal <= 1.2");
    line("shown to next shown, Tarnwick, ms", oursCycle, "");
    line("shown to next shown, bare QMessageBox, ms", bareCycle, "");
    line("shown to next shown, Tarnwick / bare", cycleRatios, "");
    std::printf("load average at end: %s\n", machine::LoadAverage().c_str());
    return 0;
}
