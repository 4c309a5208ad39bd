#pragma once
// The choice among the vehicles under a click.
#include <QDialog>

class QDialogButtonBox;
class QListWidget;

namespace corvane {

class TfmObjects : public QDialog {
    Q_OBJECT
public:
    explicit TfmObjects(QWidget* parent = nullptr);

    QListWidget* lbObjects = nullptr;
    QDialogButtonBox* buttons = nullptr;  // OK, Cancel; a double click is OK
};

}  // namespace corvane
