#pragma once
// The administration dialog "Администрирование": the users, the login and
// password of the selected one, his 14 rights (ch1..ch14) and the objects he
// may see (lbObjects: number, name, group, checkable). Add, Delete and Apply
// go through Users; a refused login shows the users' warning.
#include <QDialog>
#include <QString>
#include <QVector>

#include <array>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace corvane {

class Users;

// One tracked object as the dialog lists it.
struct AdminObjectRow {
    qint32 id = 0;
    QString name;
    QString group;
};

class TfmAdmin : public QDialog {
    Q_OBJECT
public:
    explicit TfmAdmin(Users* users, QWidget* parent = nullptr);

    QListWidget* lbLogins = nullptr;
    QLineEdit* edLogin = nullptr;
    QLineEdit* edPassword = nullptr;
    std::array<QCheckBox*, 14> ch{};  // ch1 .. ch14
    QTreeWidget* lbObjects = nullptr;
    QPushButton* btAdd = nullptr;
    QPushButton* btDel = nullptr;
    QPushButton* btApply = nullptr;
    QPushButton* btClose = nullptr;

    // The objects loaded for the logged-in user; listed in ascending id order.
    void setObjects(QVector<AdminObjectRow> rows);

    void lbLoginsClick(int index);
    void btAddClick();
    void btDelClick();
    void btApplyClick();
    // Fills lbLogins from the users and clears its selection.
    void fillLogins();

private:
    int selectedUser() const;
    // The rights and objects as the check boxes and the object list show them.
    std::array<QString, 14> shownRights() const;
    QVector<qint32> checkedObjects() const;

    Users* users_;
};

}  // namespace corvane
