#pragma once
// "Смена логина и пароля": the change of the remote-service login, its
// password and the device password, each as old / new / repeated new. On
// showing, the login fields show the current service login and the password
// fields are empty. OK and Cancel only close it; the caller reads and
// checks the fields.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace corvane {

struct Settings;

class TfmChangePassword : public QDialog {
    Q_OBJECT
public:
    explicit TfmChangePassword(const Settings* settings, QWidget* parent = nullptr);

    QLineEdit* edOldLogin = nullptr;
    QLineEdit* edNewLogin1 = nullptr;
    QLineEdit* edNewLogin2 = nullptr;
    QLineEdit* edOldPassword = nullptr;
    QLineEdit* edNewPassword1 = nullptr;
    QLineEdit* edNewPassword2 = nullptr;
    QLineEdit* edOldHPass = nullptr;
    QLineEdit* edNewHPass1 = nullptr;
    QLineEdit* edNewHPass2 = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const Settings* settings_;
};

}  // namespace corvane
