/*
 * Shows Qt's modal file dialog for opening or saving, seeded with the component's filter and last
 * name, and writes a confirmed choice back to FileName so that the next call starts from it.
 */
#include "TFileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

QStringList NameFiltersFrom(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    // "Logs|*.log;*.txt" becomes "Logs (*.log *.txt)", the form Qt expects; a last part without a
    // partner is skipped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(u';', u' '));
    return filters;
}

bool TFileDialog::Execute(QWidget* owner)
{
    QFileDialog dialog(owner ? owner : QApplication::activeWindow());
    dialog.setFileMode(QFileDialog::AnyFile);
    if (mode_ == Mode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
    }
    const QStringList filters = NameFiltersFrom(Filter);
    dialog.setNameFilters(filters);
    // FilterIndex counts from 1, so 2 selects filters[1]; an index outside the list leaves Qt's
    // own choice.
    if (FilterIndex >= 1 && FilterIndex <= filters.size())
        dialog.selectNameFilter(filters[FilterIndex - 1]);
    if (!FileName.isEmpty()) {
        const QFileInfo last(FileName);
        dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    }

    // Cancelling returns before FileName is touched, so the earlier name survives.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FileName = QFileInfo(dialog.selectedFiles().constFirst()).absoluteFilePath();
    return true;
}
