#pragma once
// The photo of a bookmark with its comment.
#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace corvane {

class TfmMagnify : public QDialog {
    Q_OBJECT
public:
    explicit TfmMagnify(QWidget* parent = nullptr);

    QLabel* Image = nullptr;
    QPlainTextEdit* Memo = nullptr;
};

}  // namespace corvane
