// The open and save dialogs: filters, the remembered name, and what each
// accepts.
#include "ModalScript.h"
#include "QtPrinters.h"
#include "TempFolder.h"
#include "QtFileDialog.h"
#include "TFileDialog.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Pairs a filter in the "description|patterns" form with the list a Qt dialog expects. The
// patterns of one entry are separated by semicolons in the former and by blanks in the latter.
struct FilterCase {
    const char* name;
    std::string filter;
    QStringList nameFilters;
};

void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.name; }

// What the Qt dialog adds to the parsed filter (FileFilterTest): each entry
// as "description (patterns)", the patterns apart by blanks.
const FilterCase FilterCases[] = {
    {"TwoEntries", "lua files|*.lub|All files|*",
     {QStringLiteral("lua files (*.lub)"), QStringLiteral("All files (*)")}},
    {"SeveralPatterns", "compiled|*.lub;*.luc;*.out", {QStringLiteral("compiled (*.lub *.luc *.out)")}},
    {"PatternsInSecondEntry", "lua files|*.lub|any|*.a;*.b",
     {QStringLiteral("lua files (*.lub)"), QStringLiteral("any (*.a *.b)")}},
    {"Empty", "", {}},
};

class NameFilters : public testing::TestWithParam<FilterCase> {};

// Checks the conversion alone, without opening a dialog; the tests further down check that its
// result reaches the dialog.
TEST_P(NameFilters, From)
{
    EXPECT_EQ(NameFiltersFrom(GetParam().filter), GetParam().nameFilters);
}

INSTANTIATE_TEST_SUITE_P(Table, NameFilters, testing::ValuesIn(FilterCases),
                         [](const testing::TestParamInfo<FilterCase>& info) { return info.param.name; });

// Two entries, so that a test can tell the first filter from the second by what the dialog shows
// as selected.
const std::string LuaFilter = "lua files|*.lub|All files|*";

// GoogleTest builds a new fixture for each test, so the folder and the recorded dialog are not
// shared between tests. Within a test, each execute call overwrites seen, so its values must be
// checked before the next call.
class FileDialogTest : public testing::Test {
protected:
    // Runs the dialog with one scripted step; returns what Execute gave.
    bool execute(TFileDialog& dialog, const std::function<void(ModalScript&)>& step)
    {
        ModalScript script;
        // The step is queued before the dialog opens, because Execute returns only once the dialog
        // has been answered.
        step(script);
        bool result = false;
        script.run([&] { result = dialog.Execute(); });
        // Falling back to an empty record keeps a run without a dialog from passing on what an
        // earlier run had seen.
        seen = script.dialogs().empty() ? SeenDialog {} : script.dialogs().front();
        return result;
    }

    // An accepted name comes back as an absolute path, so expected names are put through the same
    // conversion.
    QString absolute(const QString& name) const { return QFileInfo(folder.path(name)).absoluteFilePath(); }

    TempFolder folder;
    SeenDialog seen;
};

TEST_F(FileDialogTest, OpenShowsTheFilterAndTakesANewName)
{
    TOpenDialog dialog;
    dialog.Filter = "lua files|*.lub";
    // Only the path is built here; no file is written, which is what makes the later check for
    // existence meaningful.
    const QString typed = folder.path(QStringLiteral("not-yet.lub"));
    EXPECT_TRUE(execute(dialog, [&](ModalScript& s) { s.chooseFile(typed); }));
    EXPECT_EQ(seen.nameFilters, QStringList{QStringLiteral("lua files (*.lub)")});
    // FilterIndex is left at its default, which must select the first entry.
    EXPECT_EQ(seen.selectedNameFilter, QStringLiteral("lua files (*.lub)"));
    EXPECT_FALSE(seen.saving);
    EXPECT_EQ(QString::fromStdString(dialog.FileName), absolute(QStringLiteral("not-yet.lub")));
    EXPECT_FALSE(QFileInfo::exists(typed)) << "opening created the file";
}

TEST_F(FileDialogTest, OpenTakesAnExistingFile)
{
    TOpenDialog dialog;
    dialog.Filter = LuaFilter;
    const QString file = folder.write(QStringLiteral("there.lub"), {1, 2});
    EXPECT_TRUE(execute(dialog, [&](ModalScript& s) { s.chooseFile(file); }));
    EXPECT_EQ(QString::fromStdString(dialog.FileName), absolute(QStringLiteral("there.lub")));
}

TEST_F(FileDialogTest, FilterIndexChoosesTheShownEntry)
{
    TOpenDialog dialog;
    dialog.Filter = LuaFilter;
    // The index counts from one: 2 picks "All files", the second of the two entries.
    dialog.FilterIndex = 2;
    // Cancelling is enough, since the filters are recorded while the dialog is showing.
    EXPECT_FALSE(execute(dialog, [](ModalScript& s) { s.cancelDialog(); }));
    EXPECT_EQ(seen.nameFilters, (QStringList{QStringLiteral("lua files (*.lub)"), QStringLiteral("All files (*)")}));
    EXPECT_EQ(seen.selectedNameFilter, QStringLiteral("All files (*)"));

    // Out of range: the first entry.
    dialog.FilterIndex = 7;
    EXPECT_FALSE(execute(dialog, [](ModalScript& s) { s.cancelDialog(); }));
    EXPECT_EQ(seen.selectedNameFilter, QStringLiteral("lua files (*.lub)"));
}

TEST_F(FileDialogTest, ConfirmedNameIsOfferedAgain)
{
    // Both dialogs are created anew in each pass, so the name confirmed in the open pass cannot be
    // what the save pass offers.
    for (const bool saving : {false, true}) {
        TOpenDialog open;
        TSaveDialog save;
        // The cast gives both branches the common base as an lvalue, so the reference binds to the
        // chosen dialog itself and not to a copy.
        TFileDialog& dialog = saving ? static_cast<TFileDialog&>(save) : open;
        dialog.Filter = LuaFilter;
        const QString name = saving ? QStringLiteral("saved.lub") : QStringLiteral("opened.lub");
        // The rest of the pass depends on a confirmed name, so a failure here ends the test.
        ASSERT_TRUE(execute(dialog, [&](ModalScript& s) { s.chooseFile(folder.path(name)); }));
        EXPECT_TRUE(seen.offeredFileName.isEmpty()) << "offered \"" << seen.offeredFileName.toStdString() << "\"";

        // The second run uses the same object. It offers the bare file name, although FileName
        // holds the full path, and cancelling leaves that path as it was.
        EXPECT_FALSE(execute(dialog, [](ModalScript& s) { s.cancelDialog(); }));
        EXPECT_EQ(seen.offeredFileName, name) << (saving ? "save" : "open");
        EXPECT_EQ(QString::fromStdString(dialog.FileName), absolute(name)) << "cancel changed the name";
    }
}

// A typed name without a folder is taken in the folder the dialog shows.
TEST_F(FileDialogTest, TypedNameIsInTheShownFolder)
{
    TOpenDialog dialog;
    dialog.Filter = LuaFilter;
    // The folder part of this name decides which folder is shown. The dialog offers "first.lub"
    // from it, and the typed "second.lub" is then resolved against the same folder.
    dialog.FileName = (folder.path(QStringLiteral("first.lub"))).toStdString();
    EXPECT_TRUE(execute(dialog, [](ModalScript& s) { s.chooseFile(QStringLiteral("second.lub")); }));
    EXPECT_EQ(seen.offeredFileName, QStringLiteral("first.lub"));
    EXPECT_EQ(QString::fromStdString(dialog.FileName), absolute(QStringLiteral("second.lub")));
}

TEST_F(FileDialogTest, CancelKeepsTheName)
{
    TSaveDialog dialog;
    dialog.Filter = LuaFilter;
    dialog.FileName = (folder.path(QStringLiteral("kept.lub"))).toStdString();
    EXPECT_FALSE(execute(dialog, [](ModalScript& s) { s.cancelDialog(); }));
    // Compared with the path exactly as assigned, not with its absolute form: after a cancel the
    // name must not have been rewritten at all.
    EXPECT_EQ(QString::fromStdString(dialog.FileName), folder.path(QStringLiteral("kept.lub")));

    // With no name set beforehand, a cancel must not leave the shown folder or anything else in
    // FileName.
    TOpenDialog empty;
    EXPECT_FALSE(execute(empty, [](ModalScript& s) { s.cancelDialog(); }));
    EXPECT_TRUE(empty.FileName.empty());
}

TEST_F(FileDialogTest, SaveNeitherConfirmsNorAddsASuffix)
{
    TSaveDialog dialog;
    dialog.Filter = LuaFilter;
    const QString existing = folder.write(QStringLiteral("old.lub"), {1});
    // Replacing asks nothing: an unscripted question box would fail the test.
    EXPECT_TRUE(execute(dialog, [&](ModalScript& s) { s.chooseFile(existing); }));
    EXPECT_TRUE(seen.saving);
    EXPECT_FALSE(seen.confirmsOverwrite);
    EXPECT_TRUE(seen.defaultSuffix.isEmpty());
    EXPECT_EQ(seen.selectedNameFilter, QStringLiteral("lua files (*.lub)"));
    EXPECT_EQ(QString::fromStdString(dialog.FileName), absolute(QStringLiteral("old.lub")));

    // A name without an extension is where a suffix would be added: with the *.lub filter
    // selected, "bare" must not turn into "bare.lub".
    EXPECT_TRUE(execute(dialog, [&](ModalScript& s) { s.chooseFile(folder.path(QStringLiteral("bare"))); }));
    EXPECT_EQ(QString::fromStdString(dialog.FileName), absolute(QStringLiteral("bare")));
    // Covers both runs above: the dialog only returns a name, and creating "bare" is left to the
    // caller.
    EXPECT_EQ(folder.entries(), QStringList{QStringLiteral("old.lub")}) << "the dialog created a file";
}

// A path typed key by key is the name taken, not a folder of it that the
// dialog's list selected on the way. Offscreen the name field has no focus
// while it is typed into, as on X for a moment while its completer's list
// pops up under fast typing.
TEST_F(FileDialogTest, PathTypedKeyByKeyIsTheNameTaken)
{
    // On its way to the full name the typed text passes through the paths of folders that exist,
    // which is when the list can select one of them.
    const QString file = folder.write(QStringLiteral("typed.lub"), {1});
    for (const bool saving : {false, true}) {
        TOpenDialog open;
        TSaveDialog save;
        TFileDialog& dialog = saving ? static_cast<TFileDialog&>(save) : open;
        dialog.Filter = LuaFilter;
        EXPECT_TRUE(execute(dialog, [&](ModalScript& s) { s.typeFileKeys(file); })) << (saving ? "save" : "open");
        EXPECT_EQ(QString::fromStdString(dialog.FileName), absolute(QStringLiteral("typed.lub")))
            << (saving ? "save" : "open");
    }
}

// A folder's name is not a file name: the dialog enters it and waits.
TEST_F(FileDialogTest, TypedFolderIsEnteredNotChosen)
{
    // Without this folder "inner" would be just another new name, which the dialogs accept, so the
    // test cannot go on if mkdir fails.
    ASSERT_TRUE(QDir().mkdir(folder.path(QStringLiteral("inner"))));
    for (const bool saving : {false, true}) {
        TOpenDialog open;
        TSaveDialog save;
        TFileDialog& dialog = saving ? static_cast<TFileDialog&>(save) : open;
        dialog.Filter = LuaFilter;
        dialog.FileName = (folder.path(QStringLiteral("before.lub"))).toStdString();
        // The false result has to come from the cancel that follows the folder. Had the folder
        // been taken as a choice, Execute would have returned true.
        EXPECT_FALSE(execute(dialog, [&](ModalScript& s) {
            s.chooseFolderThenCancel(folder.path(QStringLiteral("inner")));
        })) << (saving ? "save" : "open");
        // Entering a folder must not touch the name held before, even though the dialog now shows
        // another place.
        EXPECT_EQ(QString::fromStdString(dialog.FileName), folder.path(QStringLiteral("before.lub")));
    }
}

} // namespace
