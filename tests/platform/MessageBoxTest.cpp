// The modal message boxes, the error box, errors that leave an event
// handler, and the box of a prompt series.
#include "ApplicationTitle.h"
#include "EventDispatch.h"
#include "Exception.h"
#include "MessageBox.h"
#include "ModalScript.h"
#include "QtForm.h"
#include "QtMessageBox.h"
#include "QtPrinters.h"
#include "TApplication.h"
#include "TForm.h"
#include "TPromptSeries.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QPushButton>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Real Qt boxes are opened and answered by a script, and what each box looked like is compared
// with what is expected. Because a modal call does not return until its box closes, the answers
// are queued first, the call is made inside run(), and the recorded boxes are read afterwards. The
// same pattern carries through plain questions, the error box, errors thrown by click handlers and
// prompt series. The tests share the global Application and the style of QApplication, so a test
// that changes the style has to put it back.
const MessageBoxStyle YesNoCancel {MessageButtons::YesNoCancel, MessageIcon::None, false, ""};
const MessageBoxStyle OkOnly {MessageButtons::Ok, MessageIcon::None, false, ""};

const char* resultName(MessageResult r)
{
    switch (r) {
    case MessageResult::Ok: return "Ok";
    case MessageResult::Yes: return "Yes";
    case MessageResult::No: return "No";
    case MessageResult::Cancel: return "Cancel";
    }
    // Reached only by a value outside the four enumerators, so a failure message can still be
    // printed for it.
    return "?";
}

// Shows a box through the application and answers it with `answer`.
MessageResult ask(const MessageBoxStyle& style, const std::function<void(ModalScript&)>& answer,
                  SeenBox* seen = nullptr, const QString& text = QStringLiteral("Widen this constant?"))
{
    ModalScript script;
    // Queued before run(), since the call below blocks until something answers its box.
    answer(script);
    MessageResult result = MessageResult::Ok;
    script.run([&] { result = Application->MessageBox(text.toStdString(), "Tarnwick", style); });
    // When no box opened, `seen` is left as the caller had it; front() on an empty list would be
    // undefined.
    if (seen != nullptr && !script.boxes().empty())
        *seen = script.boxes().front();
    return result;
}

TEST(MessageBox, YesNoCancelLooks)
{
    SeenBox seen;
    (void)ask(YesNoCancel, [](ModalScript& s) { s.press(QMessageBox::Yes); }, &seen);
    EXPECT_EQ(seen.title, QStringLiteral("Tarnwick"));
    EXPECT_EQ(seen.text, QStringLiteral("Widen this constant?"));
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen.textFormat, Qt::PlainText);
    EXPECT_TRUE(seen.applicationModal);
}

TEST(MessageBox, TextIsShownAsTyped)
{
    // The first three texts hold tags or an entity that rich text would interpret. The last has
    // line breaks, an empty line and leading spaces, which rich text would collapse.
    for (const QString& text : {QStringLiteral("<b>x</b>"), QStringLiteral("a &amp; b"),
                               QStringLiteral("<html>not rich</html>"),
                               QStringLiteral("line one\nline two\n\n  indented")}) {
        // A new record for each text, so one box's values cannot pass for the next one's.
        SeenBox seen;
        (void)ask(OkOnly, [](ModalScript& s) { s.press(QMessageBox::Ok); }, &seen, text);
        EXPECT_EQ(seen.text, text);
        EXPECT_EQ(seen.textFormat, Qt::PlainText) << text.toStdString();
    }
}

struct AnswerCase {
    const char* name;
    MessageButtons buttons;
    // Queues the user's action on the script; it runs before the box exists.
    std::function<void(ModalScript&)> answer;
    MessageResult result;
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

// Escape and closing the box mean Cancel where there is a Cancel button, and Ok where OK is the
// sole button. Return and Enter take the default, Yes in a question. Y and N answer without a
// modifier key.
const AnswerCase AnswerCases[] = {
    {"YesButton", MessageButtons::YesNoCancel, [](ModalScript& s) { s.press(QMessageBox::Yes); }, MessageResult::Yes},
    {"NoButton", MessageButtons::YesNoCancel, [](ModalScript& s) { s.press(QMessageBox::No); }, MessageResult::No},
    {"CancelButton", MessageButtons::YesNoCancel, [](ModalScript& s) { s.press(QMessageBox::Cancel); },
     MessageResult::Cancel},
    {"Escape", MessageButtons::YesNoCancel, [](ModalScript& s) { s.pressKey(Qt::Key_Escape); }, MessageResult::Cancel},
    {"CloseBox", MessageButtons::YesNoCancel, [](ModalScript& s) { s.closeBox(); }, MessageResult::Cancel},
    {"Return", MessageButtons::YesNoCancel, [](ModalScript& s) { s.pressKey(Qt::Key_Return); }, MessageResult::Yes},
    {"Enter", MessageButtons::YesNoCancel, [](ModalScript& s) { s.pressKey(Qt::Key_Enter); }, MessageResult::Yes},
    {"KeyY", MessageButtons::YesNoCancel, [](ModalScript& s) { s.pressKey(Qt::Key_Y); }, MessageResult::Yes},
    {"KeyN", MessageButtons::YesNoCancel, [](ModalScript& s) { s.pressKey(Qt::Key_N); }, MessageResult::No},
    {"OkButton", MessageButtons::Ok, [](ModalScript& s) { s.press(QMessageBox::Ok); }, MessageResult::Ok},
    {"OkReturn", MessageButtons::Ok, [](ModalScript& s) { s.pressKey(Qt::Key_Return); }, MessageResult::Ok},
    {"OkEscape", MessageButtons::Ok, [](ModalScript& s) { s.pressKey(Qt::Key_Escape); }, MessageResult::Ok},
    {"OkCloseBox", MessageButtons::Ok, [](ModalScript& s) { s.closeBox(); }, MessageResult::Ok},
};

class MessageBoxAnswer : public testing::TestWithParam<AnswerCase> {};

TEST_P(MessageBoxAnswer, Result)
{
    const AnswerCase& c = GetParam();
    const MessageResult result = ask({c.buttons, MessageIcon::None, false, ""}, c.answer);
    // Both names are printed because an enumerator of this type would otherwise show as a bare
    // number or bytes.
    EXPECT_EQ(result, c.result) << resultName(result) << " instead of " << resultName(c.result);
}

INSTANTIATE_TEST_SUITE_P(Table, MessageBoxAnswer, testing::ValuesIn(AnswerCases),
                         [](const testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

TEST(MessageBox, OkBoxLooks)
{
    SeenBox seen;
    (void)ask(OkOnly, [](ModalScript& s) { s.press(QMessageBox::Ok); }, &seen);
    EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(seen.defaultButton, QStringLiteral("OK"));
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_TRUE(seen.applicationModal);

    (void)ask({MessageButtons::Ok, MessageIcon::Error, false, ""}, [](ModalScript& s) { s.press(QMessageBox::Ok); },
              &seen);
    // The first box left NoIcon in `seen`, so this value can only come from the second one.
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
}

TEST(MessageBox, FixedPitchText)
{
    SeenBox seen;
    (void)ask({MessageButtons::YesNoCancel, MessageIcon::None, true, ""},
              [](ModalScript& s) { s.press(QMessageBox::No); }, &seen);
    // The third member of the style, true here, is what asks for the fixed-pitch font.
    EXPECT_TRUE(seen.fixedPitch);
}

// The application's style with one desktop's order of dialog buttons.
class ButtonLayoutStyle : public QProxyStyle {
public:
    // QProxyStyle takes ownership of `base`, so the caller must not delete it or share it with
    // another style.
    ButtonLayoutStyle(QStyle* base, int layout) : QProxyStyle(base), layout_(layout) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Just this hint is answered here; the rest go to the base style, so nothing but the
        // button order changes.
        if (hint == SH_DialogButtonLayout)
            return layout_;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    int layout_;
};

// Puts a style on the application for one test, then the one it had.
class ApplicationStyle {
public:
    // The name is read in the initialiser, before the body replaces the style. It is kept in place
    // of a pointer because setStyle() deletes the style that was set before.
    explicit ApplicationStyle(int buttonLayout) : name_(QApplication::style()->name())
    {
        // QApplication takes ownership of the new style, which in turn owns a fresh base made from
        // the saved name.
        QApplication::setStyle(new ButtonLayoutStyle(QStyleFactory::create(name_), buttonLayout));
    }
    // A copy would restore the style when it is destroyed, possibly while the original is still
    // meant to be in force.
    ApplicationStyle(const ApplicationStyle&) = delete;
    ApplicationStyle& operator=(const ApplicationStyle&) = delete;
    ~ApplicationStyle() { QApplication::setStyle(QStyleFactory::create(name_)); }

private:
    QString name_;
};

// Yes, No, Cancel from left to right, Yes the default, in a question box of
// either font and under every desktop's order of dialog buttons, whatever
// that order is for Qt's own boxes.
struct ButtonOrderCase {
    const char* name;
    bool fixedPitch;
    std::optional<QDialogButtonBox::ButtonLayout> layout; // none: the style as it is
    bool cancelFirst; // how Qt's own boxes order them under `layout`
};

void PrintTo(const ButtonOrderCase& c, std::ostream* out) { *out << c.name; }

// The first two rows keep the current style and vary the font. In the others `cancelFirst` is true
// for the Mac, GNOME and Android layouts, which put Cancel to the left of Yes in Qt's own boxes;
// it is not read when there is no layout.
const ButtonOrderCase ButtonOrderCases[] = {
    {"Proportional", false, std::nullopt, false},
    {"FixedPitch", true, std::nullopt, false},
    {"Windows", false, QDialogButtonBox::WinLayout, false},
    {"Mac", false, QDialogButtonBox::MacLayout, true},
    {"KDE", false, QDialogButtonBox::KdeLayout, false},
    {"GNOME", false, QDialogButtonBox::GnomeLayout, true},
    {"Android", false, QDialogButtonBox::AndroidLayout, true},
};

class QuestionButtonOrder : public testing::TestWithParam<ButtonOrderCase> {};

TEST_P(QuestionButtonOrder, YesNoCancelWithYesTheDefault)
{
    const ButtonOrderCase& c = GetParam();
    // Declared outside the `if` so that the style lasts until the test ends and covers the
    // question below. It stays empty for rows without a layout, and then nothing is restored.
    std::optional<ApplicationStyle> style;
    if (c.layout) {
        style.emplace(*c.layout);
        // The style is in force: a box of Qt's own follows it.
        QDialogButtonBox plain(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
        // The buttons get their final positions when the box is shown, so x() is read after this.
        plain.show();
        EXPECT_EQ(plain.button(QDialogButtonBox::Cancel)->x() < plain.button(QDialogButtonBox::Yes)->x(),
                  c.cancelFirst);
    }
    SeenBox seen;
    EXPECT_EQ(ask({MessageButtons::YesNoCancel, MessageIcon::None, c.fixedPitch, ""},
                  [](ModalScript& s) { s.press(QMessageBox::No); }, &seen),
              MessageResult::No);
    // The same order is expected in each row, also where the box above had Cancel first.
    EXPECT_EQ(seen.buttons, (QStringList{QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")}));
    EXPECT_EQ(seen.defaultButton, QStringLiteral("Yes"));
}

INSTANTIATE_TEST_SUITE_P(Table, QuestionButtonOrder, testing::ValuesIn(ButtonOrderCases),
                         [](const testing::TestParamInfo<ButtonOrderCase>& info) { return info.param.name; });

// ------------------------------------------------------- the error box

// The running application's title comes from its own executable.
TEST(ApplicationTitle, OfTheRunningApplication)
{
    // Stops the test here, because the lines below dereference the pointer.
    ASSERT_NE(Application, nullptr);
    EXPECT_EQ(Application->Title(),
              ApplicationTitleFromPath(QCoreApplication::applicationFilePath().toStdString()));
    // The comparison above would also hold for two empty titles, which a path can give.
    EXPECT_FALSE(Application->Title().empty());
}

SeenBox showException(const std::exception& error)
{
    ModalScript script;
    script.press(QMessageBox::Ok);
    script.run([&] { Application->ShowException(error); });
    // The record is returned by value, as the script that holds it ends here. An empty record is
    // returned if no box opened.
    return script.boxes().empty() ? SeenBox {} : script.boxes().front();
}

TEST(ShowException, ErrorBox)
{
    const SeenBox seen = showException(Exception("abc"));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(seen.title, QString::fromStdString(Application->Title()));
    // "abc" ends in a letter, above "." by its code, so the box adds the stop.
    EXPECT_EQ(seen.text, QStringLiteral("abc."));
    EXPECT_EQ(seen.textFormat, Qt::PlainText);
    EXPECT_TRUE(seen.applicationModal);
}

TEST(ShowException, MessageAsDisplayed)
{
    EXPECT_EQ(showException(Exception("Cannot open file /x/a.lub")).text,
              QStringLiteral("Cannot open file /x/a.lub."));
    EXPECT_EQ(showException(Exception("Stream write error")).text,
              QStringLiteral("Stream write error."));
    // These three differ in the last character alone: "." is kept as it is, "?" is above it and
    // gains a stop, "!" is below it and does not.
    EXPECT_EQ(showException(Exception("done.")).text, QStringLiteral("done."));
    EXPECT_EQ(showException(Exception("what?")).text, QStringLiteral("what?."));
    EXPECT_EQ(showException(Exception("wow!")).text, QStringLiteral("wow!"));
    EXPECT_EQ(showException(Exception("")).text, QString());
    EXPECT_EQ(showException(Exception("<i>x</i>")).text, QStringLiteral("<i>x</i>."));
    // Not one of ours: its what(), read as UTF-8.
    EXPECT_EQ(showException(std::runtime_error("caf\xC3\xA9")).text, QStringLiteral("caf\u00E9."));
}

// ------------------------------------------- errors leaving event handlers

struct ThrowCase {
    const char* name;
    // Runs inside the click handler, once for each click, so it must be able to throw again.
    std::function<void()> raise;
    QString shown;
};

void PrintTo(const ThrowCase& c, std::ostream* out) { *out << c.name; }

// The last two rows do not show a message of the thrown object: running out of memory has fixed
// words of its own, and an int has no what() and does not derive from std::exception.
const ThrowCase ThrowCases[] = {
    {"OwnException", [] { throw Exception("Cannot open file x"); }, QStringLiteral("Cannot open file x.")},
    {"StandardException", [] { throw std::runtime_error("bad thing"); }, QStringLiteral("bad thing.")},
    {"OutOfMemory", [] { throw std::bad_alloc(); }, QStringLiteral("Out of memory.")},
    {"NotAnException", [] { throw 42; }, QStringLiteral("Unknown error.")},
};

// A form with one button whose click runs `onClick`, wired as every form's
// events are: through its description.
class ThrowingForm : public TForm {
public:
    explicit ThrowingForm(std::function<void()> onClick) : onClick_(std::move(onClick))
    {
        // Built once and shared by the forms of this class. That works because the bindings name
        // members of the class, not addresses inside one form.
        static const TFormDescription description{
            .Name = "ThrowingForm",
            .Caption = "Thrower",
            .Bounds = {100, 100, 200, 100},
            .ClientWidth = 192,
            .ClientHeight = 70,
            .FontName = "MS Sans Serif",
            .FontPoints = 8,
            .Components = {{TComponentKind::Button, "Button1", {10, 10, 75, 25}, "Throw", 0,
                            BindField(&ThrowingForm::Button1), BindEvent(&ThrowingForm::Button1Click)}},
        };
        // Must run before Button1 is used, as it creates the button and sets the field through its
        // binding.
        CreateComponents(description);
    }

    TButton* Button1 = nullptr;
    int clicks = 0;

    void Button1Click()
    {
        // Counted before the call, since onClick_ throws and a count after it would never be
        // reached.
        ++clicks;
        onClick_();
    }

private:
    std::function<void()> onClick_;
};

class ErrorInEventHandler : public testing::TestWithParam<ThrowCase> {};

// The error ends the handler, the application's error box shows it, and the
// window goes on taking clicks: the error never reaches Qt's event code.
TEST_P(ErrorInEventHandler, ShownAndTheWindowStaysUsable)
{
    ThrowingForm form(GetParam().raise);
    ASSERT_NE(form.Button1, nullptr);
    QWidget* window = QtWidgetOf(form);
    window->show();
    // A simulated click needs a window that is really on screen, so the test waits for it and
    // stops if it does not appear.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The component's name in the description serves as the widget's object name, which is how the
    // Qt button is found.
    auto* button = window->findChild<QPushButton*>(QStringLiteral("Button1"));
    ASSERT_NE(button, nullptr);

    // The second click shows that the first error left the window and its handler working.
    for (int click = 1; click <= 2; ++click) {
        // A new script for each click, so that exactly one box is expected each time.
        ModalScript script;
        script.press(QMessageBox::Ok);
        script.run([&] { QTest::mouseClick(button, Qt::LeftButton); });
        ASSERT_EQ(script.boxes().size(), 1u) << "click " << click;
        const SeenBox& seen = script.boxes().front();
        EXPECT_EQ(seen.text, GetParam().shown);
        EXPECT_EQ(seen.icon, QMessageBox::Critical);
        EXPECT_EQ(seen.title, QString::fromStdString(Application->Title()));
        // Equal to the click number when each click reached the handler exactly once.
        EXPECT_EQ(form.clicks, click);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ErrorInEventHandler, testing::ValuesIn(ThrowCases),
                         [](const testing::TestParamInfo<ThrowCase>& info) { return info.param.name; });

// The guard itself, as any backend calls it: the error is shown and the call
// returns normally to the toolkit's loop, which goes on.
TEST(DispatchEvent, ReturnsToTheLoopAfterShowingTheError)
{
    QEventLoop loop;
    bool nextFired = false;
    ModalScript script;
    script.press(QMessageBox::Ok);
    script.run([&] {
        // The timer waits until exec() runs the loop, so the error is thrown from inside Qt's
        // event handling, as it would be in a handler.
        QTimer::singleShot(0, [] { DispatchEvent([] { throw Exception("from a timer"); }); });
        // Passing `loop` as the context ties the timer to it: it cannot fire after the loop is
        // destroyed.
        QTimer::singleShot(20, &loop, [&] {
            nextFired = true;
            loop.quit();
        });
        // quit() makes exec() return 0; an exception escaping the guard would leave through this
        // call instead.
        EXPECT_EQ(loop.exec(), 0);
    });
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_EQ(script.boxes().front().text, QStringLiteral("from a timer."));
    EXPECT_TRUE(nextFired);
}

// ----------------------------------------------------- the prompt series

const MessageBoxStyle SeriesStyle{MessageButtons::YesNoCancel, MessageIcon::None, true,
                                  "Replace 0x00000000 : -340282346638528859811704183484516925440.00000000"};

// Every question of a series is asked in one box, shown from the first to the
// last with its text changing and its place kept; the box is gone as soon as
// the series ends, before the program waits for events again.
TEST(PromptSeries, OneBoxFromTheFirstQuestionToTheLastClosedWhenItEnds)
{
    const std::vector<std::string> texts{"Replace 0x00000001 : 1.50000000", "Replace 0x00000009 : -2.00000000",
                                         "Replace 0x00000011 : 0.00000000"};
    ModalScript script;
    // One answer for each question in turn, by button, by letter key and by Escape, which gives
    // Yes, No and Cancel.
    script.press(QMessageBox::Yes).pressKey(Qt::Key_N).pressKey(Qt::Key_Escape);
    std::vector<MessageResult> results;
    std::vector<const QWidget*> shownAfterAnswer; // the modal window after each answer
    bool boxGoneAtTheEnd = false;
    const QWidget* modalAtTheEnd = nullptr;
    script.run([&] {
        // QPointer turns null when its widget is destroyed, so it can tell later whether the box
        // still exists. It stands outside the inner block to outlive the series.
        QPointer<QWidget> box;
        {
            TPromptSeries series("Replace?", SeriesStyle);
            for (const std::string& text : texts) {
                results.push_back(series.Ask(text));
                // Looked up between questions, when Ask() has returned, to see whether the box
                // stays open while the program works.
                QWidget* modal = QApplication::activeModalWidget();
                shownAfterAnswer.push_back(modal != nullptr && modal->isVisible() ? modal : nullptr);
                if (box == nullptr)
                    box = modal;
            }
        }
        // Read right after the series' destructor and before control returns to an event loop, so
        // a deletion left for later would be noticed. A box never seen would also give null, but
        // the checks on shownAfterAnswer exclude that.
        boxGoneAtTheEnd = box == nullptr;
        modalAtTheEnd = QApplication::activeModalWidget();
    });
    EXPECT_EQ(results, (std::vector<MessageResult>{MessageResult::Yes, MessageResult::No, MessageResult::Cancel}));
    // Must hold before the loop below indexes the list.
    ASSERT_EQ(shownAfterAnswer.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_NE(shownAfterAnswer[i], nullptr) << "no box shown after answer " << i;
        // The pointers are compared but not followed, because the box is gone by now.
        EXPECT_EQ(shownAfterAnswer[i], shownAfterAnswer[0]) << "another box after answer " << i;
    }
    ASSERT_EQ(script.boxes().size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(script.boxes()[i].text, QString::fromStdString(texts[i]));
        // The second text is one character longer than the others, yet the recorded frame must
        // stay the same.
        EXPECT_EQ(script.boxes()[i].frame, script.boxes()[0].frame) << "question " << i;
        EXPECT_EQ(script.boxes()[i].defaultButton, QStringLiteral("Yes")) << "question " << i;
    }
    EXPECT_TRUE(boxGoneAtTheEnd) << "the box outlives its series";
    EXPECT_EQ(modalAtTheEnd, nullptr) << "a modal window is left after the series";
}

// An error box shown while a series is open opens alone, the series' box
// closed first; the series' next question opens its box again.
TEST(PromptSeries, AnErrorBoxDuringTheSeriesOpensAlone)
{
    ModalScript script;
    // The answers follow the order of the boxes: No to the first question, OK to the error, Yes to
    // the second question.
    script.press(QMessageBox::No).press(QMessageBox::Ok).press(QMessageBox::Yes);
    std::vector<MessageResult> results;
    script.run([&] {
        TPromptSeries series("Replace?", SeriesStyle);
        results.push_back(series.Ask("before the error"));
        // Called while `series` is still alive, so closing the question's box cannot be left to
        // its destructor.
        Application->ShowException(Exception("Invalid floating point operation"));
        results.push_back(series.Ask("after the error"));
    });
    EXPECT_EQ(results, (std::vector<MessageResult>{MessageResult::No, MessageResult::Yes}));
    // The list is indexed up to 2 below, so the test stops if a box is missing.
    ASSERT_EQ(script.boxes().size(), 3u);
    EXPECT_EQ(script.boxes()[1].text, QStringLiteral("Invalid floating point operation."));
    EXPECT_EQ(script.boxes()[1].othersShown, QStringList()) << "the error box opened over the question";
    // The title tells that the third box belongs to the series again and is not another error box.
    EXPECT_EQ(script.boxes()[2].title, QStringLiteral("Replace?"));
    EXPECT_EQ(script.boxes()[2].text, QStringLiteral("after the error"));
}

// An error that ends a series inside a command, as one can end an Open's
// scan: its box opens alone, the series' box closed as the error left it.
TEST(PromptSeries, AnErrorThatEndsTheSeriesOpensItsBoxAlone)
{
    ThrowingForm form([] {
        // Local to the handler, so the exception destroys the series while it unwinds, before the
        // error reaches the code that shows it.
        TPromptSeries series("Replace?", SeriesStyle);
        (void)series.Ask("Replace 0x00000001 : NAN");
        // Thrown after a question was answered, when the series' box has already been opened.
        throw Exception("Invalid floating point operation");
    });
    QWidget* window = QtWidgetOf(form);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* button = window->findChild<QPushButton*>(QStringLiteral("Button1"));
    ASSERT_NE(button, nullptr);

    ModalScript script;
    // Yes answers the series' question, then OK closes the error box; both come from a single
    // click.
    script.press(QMessageBox::Yes).press(QMessageBox::Ok);
    script.run([&] { QTest::mouseClick(button, Qt::LeftButton); });
    ASSERT_EQ(script.boxes().size(), 2u);
    EXPECT_EQ(script.boxes()[0].title, QStringLiteral("Replace?"));
    EXPECT_EQ(script.boxes()[1].text, QStringLiteral("Invalid floating point operation."));
    // An empty list means that no other box was still showing when the error box opened.
    EXPECT_EQ(script.boxes()[1].othersShown, QStringList()) << "the error box opened over the question";
}

} // namespace
