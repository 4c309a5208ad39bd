#pragma once
// The note of a graphic primitive.
#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

namespace corvane {

class TfmComment : public QDialog {
    Q_OBJECT
public:
    explicit TfmComment(QWidget* parent = nullptr);

    QLabel* lbComment = nullptr;
    QLineEdit* edComment = nullptr;
    QDialogButtonBox* buttons = nullptr;  // OK, Cancel

protected:
    // The edit's text is selected and the edit has the focus.
    void showEvent(QShowEvent* event) override;
};

}  // namespace corvane
