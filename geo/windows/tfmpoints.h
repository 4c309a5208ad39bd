#pragma once
// The choice of a point symbol.
#include <QDialog>

class QDialogButtonBox;
class QListWidget;

namespace corvane {

class TfmPoints : public QDialog {
    Q_OBJECT
public:
    explicit TfmPoints(QWidget* parent = nullptr);

    QListWidget* lbStyle = nullptr;
    QDialogButtonBox* buttons = nullptr;  // OK, Cancel; a double click is OK

private:
    void acceptIfChosen();
};

}  // namespace corvane
