#pragma once
// The administration dialog "Администрирование": the users, the login and
// password of the selected one, his 14 rights (ch1..ch14) and the objects he
// may see (lbObjects: number, name, group, checkable). Add, Delete and Apply
// go through Users; a refused login shows the users' warning.
//
// In the program the dialog has a store (UsersStore): shown, it reads the
// users on a worker, its list empty and lbRead saying "reading" meanwhile,
// or why the list is empty when the read gave up behind a table another
// workstation holds (it is tried again until the table is free). Add,
// Delete and Apply hand their change to the store and come back at once;
// the outcome is said when it lands. Without a store the changes run on
// the connection Users has.
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVector>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace corvane {

class Users;
class UsersStore;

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
    QLabel* lbRead = nullptr;  // why the list is empty, or that it is read

    // Where the users are read and stored off the main thread (kept, not
    // owned; null: on Users' connection).
    void setStore(UsersStore* store);

    // The objects loaded for the logged-in user; listed in ascending id order.
    void setObjects(QVector<AdminObjectRow> rows);

    void lbLoginsClick(int index);
    void btAddClick();
    void btDelClick();
    void btApplyClick();
    // Fills lbLogins from the users and clears its selection.
    void fillLogins();

protected:
    void showEvent(QShowEvent* event) override;

private:
    int selectedUser() const;
    void showNote(const QString& text);
    // The rights and objects as the check boxes and the object list show them.
    std::array<QString, 14> shownRights() const;
    QVector<qint32> checkedObjects() const;

    Users* users_;
    QPointer<UsersStore> store_;
};

}  // namespace corvane
