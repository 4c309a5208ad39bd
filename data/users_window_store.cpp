/*
 * Reads and changes the user list on workers and hands the results to Users on this object's
 * thread. A read goes through read_ and ends in take(), which passes the rows on and emits
 * listed(). A write first drops the read under way, then changes the row and reads the list again
 * in one job, so the new rows arrive before written() is emitted.
 */
#include "data/users_window_store.h"

#include "data/data_module.h"

namespace corvane {

namespace {

// Subject of the failure text: readFailureText() turns it into "Пользователи не прочитаны: " and
// the reason.
const QString kWhat = QStringLiteral("Пользователи");

}  // namespace

UsersWindowStore::UsersWindowStore(Users& users, DataModule& data, QObject* parent)
    : UsersStore(parent), users_(users), data_(data), read_(this), writes_(QStringLiteral("users_write"), QStringLiteral("изменения пользователей не записаны"), this)
{
}

void UsersWindowStore::take(const Rows& rows)
{
    for (const QString& note : rows.notes)
        emit users_.logLine(note);
    users_.takeGrantRows(rows.rows);
    emit listed();
}

void UsersWindowStore::read()
{
    // Without a connection the earlier read is dropped too, and neither listed() nor readFailed()
    // follows.
    if (!data_.isConnected()) {
        read_.stop();
        return;
    }
    read_.start(
        data_.connection(),
        [](const DatabaseConnection& db, QString* error) {
            Rows r;
            r.ok = Users::readGrantRows(db.database(), &r.rows, &r.notes, error);
            return r;
        },
        [this](const Rows& rows) { take(rows); },
        [this](const QString& error, bool busy) {
            const QString text = readFailureText(kWhat, error, busy);
            emit users_.logLine(text);
            emit readFailed(text);
        });
}

void UsersWindowStore::write(const Change& change)
{
    struct Outcome {
        UserEdit result = UserEdit::DatabaseError;
        Rows rows;
    };
    // Taken before the job is posted, because the worker's function holds copies and does not
    // touch users_.
    const QString adminLogin = users_.adminLogin();
    // A list read under way would answer with the rows before the change.
    read_.stop();
    writes_.post(
        data_.connection(),
        [change, adminLogin](const DatabaseConnection& db, QString* error) {
            Outcome o;
            const QSqlDatabase connection = db.database();
            o.result = change.remove ? Users::deleteUserRow(connection, change.rowId, change.login, error)
                                     : Users::storeUserRow(connection, adminLogin, change.rowId, change.login,
                                                           change.password, change.rights, change.objects, error);
            // Kept apart from *error, so a failed reading of the list does not make a stored
            // change look failed.
            QString readError;
            o.rows.ok = Users::readGrantRows(connection, &o.rows.rows, &o.rows.notes, &readError);
            if (error->isEmpty() && !o.rows.ok)
                o.rows.notes << readFailureText(kWhat, readError, false);
            return o;
        },
        [this](const Outcome& o, const QString& error) {
            if (!error.isEmpty())
                emit users_.logLine(error);
            if (o.rows.ok)
                take(o.rows);
            else
                read();
            // An error overrides Done: Done with an error text is reported as DatabaseError, while
            // any other result is passed on unchanged.
            emit written(error.isEmpty() || o.result != UserEdit::Done ? o.result : UserEdit::DatabaseError);
        });
}

}  // namespace corvane
