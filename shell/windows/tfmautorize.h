#pragma once
// The login dialog "Авторизация": the user list, the password (shown as
// "*"), the table check box, OK and Cancel. OK closes the dialog only when
// the password equals the selected user's; otherwise "Ощибка!" /
// "Неверный пароль!" and the dialog stays open. Enter in the list or the
// password field acts as OK, Escape as Cancel. The list follows the users
// (refresh_granted).
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace corvane {

class MessageBalloon;
class Users;

class TfmAutorize : public QDialog {
    Q_OBJECT
public:
    explicit TfmAutorize(Users* users, MessageBalloon* balloon, QWidget* parent = nullptr);

    QComboBox* cbLogins = nullptr;
    QLineEdit* edPassword = nullptr;
    QCheckBox* chRepair = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btCancel = nullptr;

    // The index of the selected user in the users list.
    int selectedUser() const;
    void selectUser(int index);

    void btOKClick();
    // Fills cbLogins with every login and selects entry 0.
    void fillLogins();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Users* users_;
    MessageBalloon* balloon_;
};

}  // namespace corvane
