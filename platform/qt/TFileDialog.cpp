// The file dialogs on Qt: a QFileDialog with the filter, the last name offered
// again, no overwrite question and no added extension.
#include "TFileDialog.h"

#include "FileFilter.h"
#include "KeyboardFocus.h"
#include "QtFileDialog.h"
#include "QtForm.h"
#include "TApplication.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>

#include <vector>

QStringList NameFiltersFrom(const std::string& filter)
{
    QStringList filters;
    for (const FileFilterEntry& entry : ParseFileFilter(filter))
        filters << QStringLiteral("%1 (%2)").arg(QString::fromStdString(entry.Description),
                                                 QString::fromStdString(entry.Patterns).replace(u';', u' '));
    return filters;
}

namespace {

// Qt's own dialog selects the list's rows that match the name as it is typed
// and then takes the selected rows before the typed name. While the
// completer's list pops up and down under fast typing, the name field counts
// as without focus for a moment: a folder of the path typed stays selected
// (Enter goes into that folder instead of taking the file) and the name
// itself can be replaced by the selected file's. Typing clears the selection
// instead, so the name typed is the name taken; a click on a file still names
// it. (A native dialog has no such widgets and is left as it is.)
void TakeTheTypedName(QFileDialog& dialog)
{
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* list = dialog.findChild<QListView*>(QStringLiteral("listView"));
    if (name == nullptr || list == nullptr || list->selectionModel() == nullptr)
        return;
    QObject::disconnect(name, SIGNAL(textChanged(QString)), &dialog, SLOT(_q_autoCompleteFileName(QString)));
    QObject::connect(name, &QLineEdit::textEdited, list->selectionModel(), &QItemSelectionModel::clearSelection);
}

} // namespace

bool TFileDialog::Execute()
{
    if (Application != nullptr)
        Application->ClosePromptBox(); // a dialog opens on its own, not over a question
    QWidget* owner = owner_ != nullptr ? QtWidgetOf(*owner_) : nullptr;
    QFileDialog dialog(owner != nullptr ? owner : QApplication::activeWindow());
    dialog.setFileMode(QFileDialog::AnyFile);
    if (mode_ == Mode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
    }
    // Qt's own dialog has these titles by default, a native one (the GTK
    // theme's) may have none: window managers would show a nameless window.
    dialog.setWindowTitle(mode_ == Mode::Save ? QStringLiteral("Save As") : QStringLiteral("Open"));
    const QStringList filters = NameFiltersFrom(Filter);
    dialog.setNameFilters(filters);
    if (FilterIndex >= 1 && FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[FilterIndex - 1]);
    if (!FileName.empty()) {
        const QFileInfo last(QString::fromStdString(FileName));
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    }

    // Shown here, so that it takes the focus as it opens: a name typed at
    // once reaches its name field whole (exec() leaves it as it is).
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    TakeKeyboardFocus(dialog);
    TakeTheTypedName(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath().toStdString();
    return true;
}
