/*
 * Lets the user walk the folder tree: picking a drive or activating a list row leads to setPath,
 * which stores the folder and has directoryChanged rebuild the list and the path field. Typed text
 * is not read back into directory_, so path() and directory() can differ until the next folder
 * change or showing.
 */
#include "shell/windows/tfmselectpath.h"

#include "shell/options_select_path.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

TfmSelectPath::TfmSelectPath(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSelectPath"));
    setWindowTitle(QStringLiteral("Выберите путь к папке..."));

    cbDrive = new QComboBox(this);
    cbDrive->setObjectName(QStringLiteral("cbDrive"));
    for (const QFileInfo& drive : QDir::drives())
        cbDrive->addItem(QDir::toNativeSeparators(drive.absoluteFilePath()));
    lbDirs = new QListWidget(this);
    lbDirs->setObjectName(QStringLiteral("lbDirs"));
    edPath = new QLineEdit(this);
    edPath->setObjectName(QStringLiteral("edPath"));
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cbDrive);
    layout->addWidget(lbDirs);
    layout->addWidget(edPath);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);
    resize(360, 400);

    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lbDirs, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { enterRow(lbDirs->row(item)); });
    // textActivated also fires when the drive already shown is picked again, so that returns to
    // its root.
    connect(cbDrive, &QComboBox::textActivated, this, [this](const QString& drive) { setPath(drive); });

    // Must follow the creation of lbDirs and edPath, since setPath ends by filling both.
    setPath(QDir::homePath());
}

void TfmSelectPath::setPath(const QString& directory)
{
    const QFileInfo info(directory);
    if (directory.isEmpty() || !info.isDir())
        return;
    // Stored absolute and without redundant parts, so "/a/../b" becomes "/b".
    directory_ = QDir::cleanPath(info.absoluteFilePath());
    directoryChanged();
}

QString TfmSelectPath::path() const
{
    return edPath->text();
}

void TfmSelectPath::enterRow(int row)
{
    QDir dir(directory_);
    if (row == 0) {
        // cdUp fails at a root, so ".." does nothing there.
        if (dir.cdUp())
            setPath(dir.absolutePath());
        return;
    }
    // item() gives null for a row outside the list, -1 included, and such a row is ignored.
    if (QListWidgetItem* item = lbDirs->item(row))
        setPath(dir.filePath(item->text()));
}

void TfmSelectPath::directoryChanged()
{
    lbDirs->clear();
    lbDirs->addItem(QStringLiteral(".."));
    const QDir dir(directory_);
    // The system's own "." and ".." are left out because row 0 already holds the parent entry and
    // enterRow relies on that position.
    lbDirs->addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
    edPath->setText(selectPathText(directory_));
}

void TfmSelectPath::showEvent(QShowEvent* event)
{
    // Drops text typed at an earlier showing that was never entered as a folder.
    edPath->setText(selectPathText(directory_));
    QDialog::showEvent(event);
}

}  // namespace corvane
