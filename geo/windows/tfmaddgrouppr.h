#pragma once
// The name of a group of graphic primitives.
#include <QDialog>

class QDialogButtonBox;
class QLineEdit;

namespace corvane {

class TfmAddGroupPr : public QDialog {
    Q_OBJECT
public:
    explicit TfmAddGroupPr(QWidget* parent = nullptr);

    QLineEdit* edName = nullptr;
    QDialogButtonBox* buttons = nullptr;  // OK only with a name

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace corvane
