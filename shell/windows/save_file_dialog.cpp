/*
 * Asks for a file name in a modal save dialog and returns the first path selected.
 */
#include "shell/windows/save_file_dialog.h"

#include <QFileDialog>

namespace corvane {

QString askSaveFileName(QWidget* parent, const QString& title, const QStringList& filters, const QString& suffix)
{
    QFileDialog dialog(parent, title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(suffix);
    // exec() blocks until the dialog closes; front() needs a list that is not empty.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                   : QString();
}

}  // namespace corvane
