#pragma once
// The choice of map files to import into a new database.
#include <QDialog>

class QTreeWidget;

namespace corvane {

class TfmImportCards : public QDialog {
    Q_OBJECT
public:
    explicit TfmImportCards(QWidget* parent = nullptr);

    QTreeWidget* lbOld = nullptr;
};

}  // namespace corvane
