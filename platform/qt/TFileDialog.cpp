// The file dialogs on Qt: a QFileDialog with the filter, the last name offered
// again, no overwrite question and no added extension.
#include "TFileDialog.h"

#include "FileFilter.h"
#include "QtFileDialog.h"
#include "QtForm.h"
#include "TApplication.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

#include <vector>

QStringList NameFiltersFrom(const std::string& filter)
{
    QStringList filters;
    for (const FileFilterEntry& entry : ParseFileFilter(filter))
        filters << QStringLiteral("%1 (%2)").arg(QString::fromStdString(entry.Description),
                                                 QString::fromStdString(entry.Patterns).replace(u';', u' '));
    return filters;
}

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

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath().toStdString();
    return true;
}
