#pragma once
// The users of the program and their rights. Entry 0 of userGrants is the
// built-in administrator: the login of the current language's text
// restr215, the password of settings row 80 (masterPassword), every right
// and no object limit. Entries 1..n are the rows of table granted (login,
// password, rights file in blob granted; see rights_blob.h) in id order.
//
// Every editing action of the program asks rightDenied(k) first; it shows
// the one refusal message (show_nop) when the logged-in user lacks right k.
// The object lists limit what the objects directory and the intake load
// (get_filter, yep_obj).
//
// Every value reaches SQL bound. Logins and passwords compare exactly
// (letter case and blanks count), in the program, not by the server's
// case-blind collation.
#include "shell/database_connection.h"
#include "shell/rights_blob.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

#include <utility>

namespace corvane {

class MessageBalloon;
struct Session;
struct Settings;

struct grant {
    QString login;     // at most 64 characters
    QString password;  // at most 64 characters
    Rights rights;
    QVector<qint32> objects;  // the objects the user may see, in list order
    qint64 rowId = 0;         // id of the row in table granted; 0 for the administrator
};

enum class UserEdit {
    Done,
    NoSelection,     // no user (or the administrator where he cannot be edited) selected
    LoginTaken,      // the administrator's login or another user's login
    LoggedInUser,    // the logged-in user cannot be deleted
    EmptyLogin,      // a login of blanks only
    DatabaseError,   // not connected, or a statement failed (logged)
};

// A "-u<login>" argument directly followed by a "-p<password>" argument.
struct LoginSwitch {
    QString login;
    QString password;
};

class Users : public QObject {
    Q_OBJECT
public:
    // Texts of the dialogs.
    static constexpr char kLoginTakenText[] = "Пользователь с данным именем уже существует!";
    static constexpr char kLoggedInUserText[] =
        "Пользователь, под именем которого выполнен вход в программу, не может быть удален!";
    static constexpr char kEmptyLoginText[] = "Введите имя пользователя!";
    static constexpr char kEditFailedText[] =
        "Изменения пользователей не сохранены: база данных недоступна. Подробности в журнале "
        "программы.";
    static constexpr char kWrongPasswordTitle[] = "Ощибка!";
    static constexpr char kWrongPasswordText[] = "Неверный пароль!";

    Users(Settings& settings, Session& session, QObject* parent = nullptr);

    // Where the database connection in use comes from (kept, not owned;
    // null: none); refresh and the edits run only while it is open.
    void setDatabase(const DatabaseConnection* source) { db_ = source; }
    void setBalloon(MessageBalloon* balloon) { balloon_ = balloon; }

    // ---- the list ----
    const QVector<grant>& userGrants() const { return grants_; }
    int count() const { return int(grants_.size()); }
    // The entry at `index`; the administrator's for an index out of range.
    const grant& user(int index) const;
    bool isValidIndex(int index) const { return index >= 0 && index < count(); }
    static bool isAdministrator(int index) { return index == 0; }
    QString adminLogin() const { return grants_.front().login; }
    QStringList logins() const;

    // Rebuilds userGrants: the administrator, then, while the database is
    // open, every row of granted. The logged-in user stays the same person
    // (found again by row); a user whose row is gone loses every right.
    // Emits grantsRefreshed. False when the rows could not be read (the list
    // then holds the administrator alone). With `busy` given, a read that
    // gave up because another workstation holds the table sets *busy and
    // logs nothing (the caller says it and tries again); any other failure
    // is logged and leaves *busy false.
    bool refresh_granted(bool* busy = nullptr);
    // The rows of granted (entries 1..n) read on `db`, on any thread: false
    // with *error when the read failed. Rights files that did not read
    // whole are named in *notes (one log line each).
    static bool readGrantRows(QSqlDatabase db, QVector<grant>* rows, QStringList* notes, QString* error);
    // Rebuilds userGrants from rows read elsewhere (a worker) as
    // refresh_granted does after its read; emits grantsRefreshed.
    void takeGrantRows(const QVector<grant>& rows);

    // ---- login ----
    // Pairs of consecutive arguments "-u..." "-p..." (switch letters in any
    // case).
    static QList<LoginSwitch> loginSwitches(const QStringList& args);
    // True when an argument is "-at" in any case.
    static bool hasAutoTrackingSwitch(const QStringList& args);
    // The user whose login and password equal these exactly; the last such
    // entry wins. -1 when none.
    int findUser(const QString& login, const QString& password) const;
    // The user the switches name (last match over all pairs), or -1.
    int commandLineUser(const QStringList& args) const;
    bool passwordMatches(int index, const QString& password) const;
    // The entry the login dialog preselects: lastUser as a number when it
    // names an entry, else 0.
    int lastUserIndex() const;
    // Makes `index` the logged-in user: curUserIndex and lastUser.
    void logIn(int index);
    int current() const;

    // ---- rights ----
    // Whether the logged-in user has right `right`. Nobody logged in:
    // refused.
    bool allowed(Right right) const;
    // The refusal: "Внимание!" / "Данная функция программы Вам недоступна!
    // Обратитесь к администратору." with OK.
    void show_nop() const;
    // allowed(right) false: show_nop and true.
    bool rightDenied(Right right) const;

    // The object condition of a user: "id_obj=5 or id_obj=7". Empty for the
    // administrator (no limit); a condition no row meets for a user without
    // objects or an index that names nobody.
    QString get_filter(int userIndex) const;
    static QString objectFilter(const QVector<qint32>& ids);
    static QString noObjectsFilter() { return QStringLiteral("1=0"); }
    // Whether the logged-in user's object list holds `idObj` (false for an
    // empty list, the administrator's too).
    bool yep_obj(qint32 idObj) const;

    // ---- administration ----
    // The administrator's new password: masterPassword, entry 0, then the
    // settings are saved.
    UserEdit applyAdministrator(const QString& password);
    // Stores login, password, rights and objects of user `index` (1..n).
    UserEdit applyUser(int index, const QString& login, const QString& password,
                       const Rights& rights, const QVector<qint32>& objects);
    // A new user row.
    UserEdit addUser(const QString& login, const QString& password, const Rights& rights,
                     const QVector<qint32>& objects);
    // Deletes user `index` (1..n).
    UserEdit deleteUser(int index);
    // The statements of an edit of a user row, on `db` and any thread:
    // `rowId` 0 adds a row, else updates that row; the login is refused
    // when it is `adminLogin` or another row's. *error says why a
    // statement failed (DatabaseError).
    static UserEdit storeUserRow(QSqlDatabase db, const QString& adminLogin, qint64 rowId, const QString& login,
                                 const QString& password, const Rights& rights, const QVector<qint32>& objects,
                                 QString* error);
    static UserEdit deleteUserRow(QSqlDatabase db, qint64 rowId, const QString& login, QString* error);
    // The warning the dialog shows for a refused edit (LoginTaken,
    // LoggedInUser); nothing for the others.
    void showEditRefusal(UserEdit result) const;

signals:
    void grantsRefreshed();
    // A status-log line (a failed statement, an unreadable rights file).
    void logLine(const QString& line) const;
    // The administrator's password changed: the settings are to be saved
    // (save_params).
    void settingsChanged();

private:
    grant administrator() const;
    QSqlDatabase openDb() const;
    void log(const QString& line) const;
    // True when `login` is another row's (not `exceptRow`).
    static bool loginTaken(QSqlDatabase& db, const QString& login, qint64 exceptRow, QString* error);

    Settings& settings_;
    Session& session_;
    const DatabaseConnection* db_ = nullptr;
    MessageBalloon* balloon_ = nullptr;
    QVector<grant> grants_;
    qint64 currentRow_ = -1;  // row of the logged-in user; 0 the administrator, -1 nobody
};

}  // namespace corvane
