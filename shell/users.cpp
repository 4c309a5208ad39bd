/*
 * Keeps the list of users in memory and answers who is logged in and what that person may do.
 * Entry 0 is made from the settings and exists from construction on; the other entries come from
 * table granted, and takeGrantRows swaps in the whole list after a read or an edit. Positions can
 * shift with such a swap, so currentRow_ holds the row id of the logged-in user, while
 * session_.curUserIndex holds the position derived from it. Edits run through static functions
 * that touch only the connection they are given, then refresh the list.
 */
#include "shell/users.h"

#include "shell/busy_table.h"
#include "shell/language.h"
#include "shell/message_balloon.h"
#include "shell/session.h"
#include "shell/settings.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace corvane {
namespace {

// restr216 / restr217: the refusal of a denied action.
constexpr int kNopTitleText = 216;
constexpr int kNopText = 217;

}  // namespace

Users::Users(Settings& settings, Session& session, QObject* parent)
    : QObject(parent), settings_(settings), session_(session)
{
    // Entry 0 must exist before anything else runs: user() and adminLogin() call front() without
    // testing for an empty list.
    grants_ << administrator();
    // The built-in administrator's name is a text of the interface: it
    // follows a language switch at once.
    connect(&Language::instance(), &Language::languageChanged, this, [this] {
        // Only the login depends on the language, so the entry is changed in place; password,
        // rights and the positions of the other users stay as they are.
        grants_.front().login = adminName();
        emit grantsRefreshed();
    });
}

grant Users::administrator() const
{
    // Built afresh from the settings at each call, so a refresh picks up the current
    // masterPassword and language. Row id 0 sets this entry apart from table rows: storeUserRow
    // treats an id of 0 or less as a new user.
    grant admin;
    admin.login = adminName();
    admin.password = settings_.masterPassword;
    admin.rights = allRights();
    admin.rowId = 0;
    return admin;
}

// The reference points into grants_, which takeGrantRows replaces; do not hold it across a refresh
// or an edit.
const grant& Users::user(int index) const
{
    return isValidIndex(index) ? grants_[index] : grants_.front();
}

QStringList Users::logins() const
{
    QStringList out;
    for (const grant& g : grants_)
        out << g.login;
    return out;
}

// A missing source and a closed connection both come back as an invalid QSqlDatabase, so callers
// need just the one isValid() test.
QSqlDatabase Users::openDb() const
{
    if (!db_)
        return QSqlDatabase();
    QSqlDatabase db = db_->database();
    return db.isOpen() ? db : QSqlDatabase();
}

void Users::log(const QString& line) const
{
    // The signal is declared const, which lets const methods such as this one emit it.
    emit logLine(line);
}

bool Users::readGrantRows(QSqlDatabase db, QVector<grant>* rows, QStringList* notes, QString* error)
{
    // Rows are appended to *rows in id order, and that order becomes the positions in the list.
    // When the statement fails, *rows and *notes are left as they came in.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, login, password, granted FROM granted ORDER BY id"))) {
        *error = userErrorText(q.lastError());
        return false;
    }
    while (q.next()) {
        grant g;
        g.rowId = q.value(0).toLongLong();
        // Both texts are cut to the length storeUserRow also applies, so a value read here
        // compares equal to the one that was stored.
        g.login = q.value(1).toString().left(kLoginLength);
        g.password = q.value(2).toString().left(kLoginLength);
        const RightsFile file = readRightsFile(q.value(3).toByteArray());
        g.rights = file.rights;
        g.objects = file.objects;
        for (const QString& note : file.notes)
            *notes << QStringLiteral("Права пользователя \"%1\": %2").arg(g.login, note);
        *rows << g;
    }
    return true;
}

// Without an open connection nothing is read, and that counts as success: ok stays true and the
// list becomes the administrator alone.
bool Users::refresh_granted(bool* busy)
{
    if (busy)
        *busy = false;
    QVector<grant> rows;
    bool ok = true;
    QSqlDatabase db = openDb();
    if (db.isValid()) {
        QStringList notes;
        QString error;
        ok = readGrantRows(db, &rows, &notes, &error);
        for (const QString& note : notes)
            log(note);
        if (!ok) {
            // The busy case is recognised by the error text that readGrantRows passes on from
            // userErrorText, so that text must reach this test unaltered. A caller that gave no
            // `busy` gets the failure logged instead.
            if (busy && isBusyTableText(error))
                *busy = true;
            else
                log(QStringLiteral("Пользователи не прочитаны: %1").arg(error));
            rows.clear();
        }
    }
    takeGrantRows(rows);
    return ok;
}

// Shared end of both ways of reading, here or on a worker. It changes grants_ and the session, and
// emits, so it belongs on the thread that owns this object.
void Users::takeGrantRows(const QVector<grant>& rows)
{
    QVector<grant> list;
    list << administrator() << rows;
    grants_ = list;

    // The logged-in user stays the same person although positions may move.
    if (currentRow_ >= 0) {
        // The search goes by row id, not position. If the user at position 3 has row 9 and an
        // earlier row was deleted, row 9 is now found at 2, and both curUserIndex and lastUser
        // become 2. The administrator, row 0, is found at 0.
        int found = -1;
        for (int i = 0; i < count(); ++i)
            if (grants_[i].rowId == currentRow_)
                found = i;
        if (found < 0) {
            log(QStringLiteral("Пользователь, вошедший в программу, удален: права отозваны"));
            // Forgetting the row keeps later refreshes from searching and logging again;
            // curUserIndex becomes -1 below, which allowed() refuses.
            currentRow_ = -1;
        } else if (found != session_.curUserIndex) {
            settings_.lastUser = QString::number(found);
        }
        session_.curUserIndex = found;
    }
    emit grantsRefreshed();
}

QList<LoginSwitch> Users::loginSwitches(const QStringList& args)
{
    QList<LoginSwitch> out;
    // Stopping one short of the end keeps args[i + 1] in range, also for an empty list. With
    // "-uops" "-p7" the pair gives login "ops" and password "7"; the switch is matched in lower
    // case, but the rest keeps its letter case.
    for (qsizetype i = 0; i + 1 < args.size(); ++i) {
        const QString& u = args[i];
        const QString& p = args[i + 1];
        if (u.left(2).toLower() == QLatin1String("-u") && p.left(2).toLower() == QLatin1String("-p"))
            out << LoginSwitch{u.mid(2), p.mid(2)};
    }
    return out;
}

bool Users::hasAutoTrackingSwitch(const QStringList& args)
{
    for (const QString& a : args)
        if (a.toLower() == QLatin1String("-at"))
            return true;
    return false;
}

int Users::findUser(const QString& login, const QString& password) const
{
    // There is no break on a match: the scan goes on to the end so that the last matching entry
    // wins.
    int found = -1;
    for (int i = 0; i < count(); ++i)
        if (grants_[i].login == login && grants_[i].password == password)
            found = i;
    return found;
}

int Users::commandLineUser(const QStringList& args) const
{
    int found = -1;
    for (const LoginSwitch& s : loginSwitches(args)) {
        const int i = findUser(s.login, s.password);
        // A pair that matches nobody leaves an earlier match standing.
        if (i >= 0)
            found = i;
    }
    return found;
}

bool Users::passwordMatches(int index, const QString& password) const
{
    // The index is tested first, so a number out of range simply does not match instead of reading
    // past the list.
    return isValidIndex(index) && grants_[index].password == password;
}

int Users::lastUserIndex() const
{
    bool ok = false;
    // lastUser is free text from the settings. With three entries "2" gives 2, while "7" or text
    // that is no number gives 0, the administrator's entry.
    const int i = settings_.lastUser.trimmed().toInt(&ok);
    return ok && isValidIndex(i) ? i : 0;
}

void Users::logIn(int index)
{
    if (!isValidIndex(index))
        return;
    // These three values change together. currentRow_ is what lets takeGrantRows find the same
    // person after the list is rebuilt; setting curUserIndex alone would lose that link.
    session_.curUserIndex = index;
    currentRow_ = grants_[index].rowId;
    settings_.lastUser = QString::number(index);
}

int Users::current() const
{
    return session_.curUserIndex;
}

bool Users::allowed(Right right) const
{
    // The stored position is -1 after the user's row has gone, so the range test doubles as the
    // test for nobody logged in.
    const int i = session_.curUserIndex;
    if (!isValidIndex(i))
        return false;
    return rightAllows(grants_[i].rights, right);
}

void Users::show_nop() const
{
    if (balloon_)
        balloon_->ask(restr(kNopTitleText), restr(kNopText), BalloonKind::Warning,
                      BalloonButtons::Ok);
}

bool Users::rightDenied(Right right) const
{
    if (allowed(right))
        return false;
    // The refusal does not depend on the message: without a balloon nothing is shown, but the
    // action is still denied.
    show_nop();
    return true;
}

QString Users::objectFilter(const QVector<qint32>& ids)
{
    // An empty list must not give an empty string, because an empty condition means no limit in
    // get_filter. Terms are joined by "or", which binds weaker than "and" in SQL, so put the
    // result in parentheses when adding other conditions.
    if (ids.isEmpty())
        return noObjectsFilter();
    QString out;
    for (qint32 id : ids) {
        if (!out.isEmpty())
            out += QStringLiteral(" or ");
        out += QStringLiteral("id_obj=") + QString::number(id);
    }
    return out;
}

QString Users::get_filter(int userIndex) const
{
    if (isAdministrator(userIndex))
        return QString();
    if (!isValidIndex(userIndex))
        return noObjectsFilter();
    return objectFilter(grants_[userIndex].objects);
}

bool Users::yep_obj(qint32 idObj) const
{
    const int i = session_.curUserIndex;
    return isValidIndex(i) && grants_[i].objects.contains(idObj);
}

// False has two meanings here: the login is free, or the query failed and *error is set. The
// caller has to look at *error to tell them apart.
bool Users::loginTaken(QSqlDatabase& db, const QString& login, qint64 exceptRow, QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, login FROM granted"))) {
        *error = QStringLiteral("Пользователи не прочитаны: %1").arg(userErrorText(q.lastError()));
        return false;
    }
    while (q.next())
        if (q.value(0).toLongLong() != exceptRow && q.value(1).toString() == login)
            return true;
    return false;
}

UserEdit Users::storeUserRow(QSqlDatabase db, const QString& adminLogin, qint64 rowId, const QString& login,
                             const QString& password, const Rights& rights, const QVector<qint32>& objects,
                             QString* error)
{
    // Cut before comparing, so that the login is checked in the form in which it will be stored.
    const QString l = login.left(kLoginLength);
    if (l == adminLogin)
        return UserEdit::LoginTaken;
    const bool adding = rowId <= 0;
    if (loginTaken(db, l, adding ? -1 : rowId, error))
        return UserEdit::LoginTaken;
    // loginTaken reports a failed query only through *error, so the caller must pass in an empty
    // string; old text there would be taken for a failure.
    if (!error->isEmpty())
        return UserEdit::DatabaseError;
    QSqlQuery q(db);
    if (adding) {
        q.prepare(QStringLiteral("INSERT INTO granted (login, password, granted) VALUES (?, ?, ?)"));
    } else {
        q.prepare(QStringLiteral("UPDATE granted SET login = ?, password = ?, granted = ? WHERE id = ?"));
    }
    // Placeholders are filled by position: login, password, rights, and for UPDATE the row id
    // last, as in its WHERE clause.
    q.addBindValue(l);
    q.addBindValue(password.left(kLoginLength));
    q.addBindValue(writeRightsFile(rights, objects));
    if (!adding)
        q.addBindValue(rowId);
    if (!q.exec()) {
        *error = (adding ? QStringLiteral("Пользователь \"%1\" не добавлен: %2")
                         : QStringLiteral("Пользователь \"%1\" не сохранен: %2"))
                     .arg(l, q.lastError().text());
        return UserEdit::DatabaseError;
    }
    return UserEdit::Done;
}

UserEdit Users::deleteUserRow(QSqlDatabase db, qint64 rowId, const QString& login, QString* error)
{
    // Success means the statement ran: a row that another workstation has already removed also
    // gives Done.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM granted WHERE id = ?"));
    q.addBindValue(rowId);
    if (!q.exec()) {
        *error = QStringLiteral("Пользователь \"%1\" не удален: %2").arg(login, q.lastError().text());
        return UserEdit::DatabaseError;
    }
    return UserEdit::Done;
}

UserEdit Users::applyAdministrator(const QString& password)
{
    // The password lives in two places: the settings, from which administrator() rebuilds the
    // entry, and the entry in use now. Both must be set before settingsChanged asks for saving.
    settings_.masterPassword = password;
    grants_.front().password = password;
    emit settingsChanged();
    return UserEdit::Done;
}

UserEdit Users::applyUser(int index, const QString& login, const QString& password,
                          const Rights& rights, const QVector<qint32>& objects)
{
    // For entry 0 only the password is taken; login, rights and objects are ignored. This test
    // comes first because that path needs no database.
    if (isAdministrator(index))
        return applyAdministrator(password);
    if (!isValidIndex(index))
        return UserEdit::NoSelection;
    // Trimming serves this test alone; blanks around a login are stored as typed.
    if (login.trimmed().isEmpty())
        return UserEdit::EmptyLogin;
    QSqlDatabase db = openDb();
    if (!db.isValid()) {
        log(QStringLiteral("Пользователь не сохранен: нет подключения к базе данных"));
        return UserEdit::DatabaseError;
    }
    QString error;
    const UserEdit result =
        storeUserRow(db, adminLogin(), grants_[index].rowId, login, password, rights, objects, &error);
    if (result == UserEdit::DatabaseError)
        log(error);
    // Refreshing only after Done brings the list in line with the table. Positions may change
    // here, so `index` should not be used afterwards.
    if (result == UserEdit::Done)
        refresh_granted();
    return result;
}

UserEdit Users::addUser(const QString& login, const QString& password, const Rights& rights,
                        const QVector<qint32>& objects)
{
    if (login.trimmed().isEmpty())
        return UserEdit::EmptyLogin;
    QSqlDatabase db = openDb();
    if (!db.isValid()) {
        log(QStringLiteral("Пользователь не добавлен: нет подключения к базе данных"));
        return UserEdit::DatabaseError;
    }
    QString error;
    const UserEdit result = storeUserRow(db, adminLogin(), 0, login, password, rights, objects, &error);
    if (result == UserEdit::DatabaseError)
        log(error);
    if (result == UserEdit::Done)
        refresh_granted();
    return result;
}

UserEdit Users::deleteUser(int index)
{
    if (isAdministrator(index) || !isValidIndex(index))
        return UserEdit::NoSelection;
    // This covers the position in this session; it keeps the current user from losing the entry
    // that allowed() reads.
    if (index == session_.curUserIndex)
        return UserEdit::LoggedInUser;
    QSqlDatabase db = openDb();
    if (!db.isValid()) {
        log(QStringLiteral("Пользователь не удален: нет подключения к базе данных"));
        return UserEdit::DatabaseError;
    }
    QString error;
    // The login is passed as a reference into grants_, so the refresh that replaces the list has
    // to stay after this call.
    const UserEdit result = deleteUserRow(db, grants_[index].rowId, grants_[index].login, &error);
    if (result == UserEdit::DatabaseError)
        log(error);
    if (result == UserEdit::Done)
        refresh_granted();
    return result;
}

void Users::showEditRefusal(UserEdit result) const
{
    if (!balloon_)
        return;
    // Done and NoSelection match no branch and show nothing. Database failures use the error
    // style, the other refusals the warning style.
    if (result == UserEdit::LoginTaken)
        balloon_->ask(QString::fromUtf8(kTitleNotice), QString::fromUtf8(kLoginTakenText),
                      BalloonKind::Warning, BalloonButtons::Ok);
    else if (result == UserEdit::LoggedInUser)
        balloon_->ask(QString::fromUtf8(kTitleNotice), QString::fromUtf8(kLoggedInUserText),
                      BalloonKind::Warning, BalloonButtons::Ok);
    else if (result == UserEdit::EmptyLogin)
        balloon_->ask(QString::fromUtf8(kTitleNotice), QString::fromUtf8(kEmptyLoginText),
                      BalloonKind::Warning, BalloonButtons::Ok);
    else if (result == UserEdit::DatabaseError)
        balloon_->ask(QString::fromUtf8(kWrongPasswordTitle), QString::fromUtf8(kEditFailedText),
                      BalloonKind::Error, BalloonButtons::Ok);
}

}  // namespace corvane
