#pragma once
// A dialog that asks for one name (of a primitive group, of a profile): OK
// closes only with a name that is not empty, and at each showing the edit's
// text is selected and has the focus. Each use is a subclass with its own
// window name and texts.
#include <QDialog>

class QDialogButtonBox;
class QLineEdit;

namespace corvane {

class NameDialog : public QDialog {
    Q_OBJECT
public:
    QLineEdit* edName = nullptr;
    QDialogButtonBox* buttons = nullptr;  // OK only with a name

protected:
    // A `caption` that is not empty stands above the edit (lbName).
    NameDialog(const char* window, const QString& title, const QString& caption, QWidget* parent);
    void showEvent(QShowEvent* event) override;
};

}  // namespace corvane
