/*
 * Lists map files with a tick on each and gives back the paths of those still ticked. setFiles
 * rebuilds the rows, and tickedFiles reads the ticks straight from them, so the answer holds until
 * the next setFiles. The ticks read the same after Cancel, so the caller has to look at the
 * dialog's result first.
 */
#include "geo/windows/tfmimportcards.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace corvane {

// Whole-number division rounds down: 1023 stays in bytes, 1536 shows as 1 KB, and 1048575 as 1023
// KB, one byte short of the MB range.
QString fileSizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 Байт").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 КБ").arg(bytes / 1024);
    return QStringLiteral("%1 МБ").arg(bytes / (1024 * 1024));
}

TfmImportCards::TfmImportCards(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmImportCards"));
    setWindowTitle(QStringLiteral("Импорт векторных карт"));
    auto* layout = new QVBoxLayout(this);
    const QString lines[] = {
        QStringLiteral("Обнаружены файлы векторных карт. Отметьте галочками те, которые вы"),
        QStringLiteral("хотите импортировать в базу, и нажмите \"ОК\"."),
        QStringLiteral("Если карты не нужны - нажмите \"Отмена\"."),
    };
    for (int i = 0; i < 3; ++i) {
        auto* text = new QLabel(lines[i], this);
        text->setObjectName(QStringLiteral("lbText%1").arg(i + 1));
        layout->addWidget(text);
    }
    lbOld = new QTreeWidget(this);
    lbOld->setObjectName(QStringLiteral("lbOld"));
    lbOld->setRootIsDecorated(false);
    lbOld->setHeaderLabels({QStringLiteral("Файл"), QStringLiteral("Размер")});
    lbOld->setColumnWidth(0, 290);
    lbOld->setColumnWidth(1, 90);
    layout->addWidget(lbOld);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TfmImportCards::setFiles(const QFileInfoList& files)
{
    lbOld->clear();
    for (const QFileInfo& f : files) {
        auto* item = new QTreeWidgetItem(lbOld, {f.fileName(), fileSizeText(f.size())});
        // Setting a state is what makes the check box appear; without it the row would have none.
        item->setCheckState(0, Qt::Checked);
        // The row shows the bare name only; the full path keeps files of the same name in
        // different folders apart.
        item->setData(0, Qt::UserRole, f.absoluteFilePath());
    }
}

QStringList TfmImportCards::tickedFiles() const
{
    QStringList out;
    // Looking at the top level is enough, as setFiles creates no child rows.
    for (int i = 0; i < lbOld->topLevelItemCount(); ++i)
        if (lbOld->topLevelItem(i)->checkState(0) == Qt::Checked)
            out << lbOld->topLevelItem(i)->data(0, Qt::UserRole).toString();
    return out;
}

}  // namespace corvane
