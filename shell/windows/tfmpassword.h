#pragma once
// "Пароль": the service access code asked before a device's settings or its
// SMS templates are sent. OK (the button or Enter) closes the dialog only
// when the field holds the code; Cancel closes it.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace corvane {

class TfmPassword : public QDialog {
    Q_OBJECT
public:
    // The fixed service access code.
    static constexpr char kServiceAccessCode[] = "902139";

    explicit TfmPassword(QWidget* parent = nullptr);

    QLineEdit* edPassword = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btCancel = nullptr;

    void btOKClick();

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace corvane
