#pragma once
// The name of a user profile of graphic primitives.
#include <QDialog>

class QDialogButtonBox;
class QLineEdit;

namespace corvane {

class TfmNameProfile : public QDialog {
    Q_OBJECT
public:
    explicit TfmNameProfile(QWidget* parent = nullptr);

    QLineEdit* edName = nullptr;
    QDialogButtonBox* buttons = nullptr;  // OK only with a name

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace corvane
