#pragma once
// The choice of map files to import into a new database.
#include <QDialog>
#include <QFileInfo>
#include <QStringList>

class QDialogButtonBox;
class QTreeWidget;

namespace corvane {

// A file size as the list shows it: bytes below 1 KB, then KB, then MB.
QString fileSizeText(qint64 bytes);

class TfmImportCards : public QDialog {
    Q_OBJECT
public:
    explicit TfmImportCards(QWidget* parent = nullptr);
    QTreeWidget* lbOld = nullptr;
    QDialogButtonBox* buttons = nullptr;

    // One ticked row per file: its name and size; the path kept with it.
    void setFiles(const QFileInfoList& files);
    // The paths of the ticked rows, in order.
    QStringList tickedFiles() const;
};

}  // namespace corvane
