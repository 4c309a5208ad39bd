#pragma once
// Where a store or a window gets the program's current database connection.
// The connection can change while the program runs (the private server or
// the networked one, after the options are applied), so a user keeps the
// source and asks it at each use instead of keeping a QSqlDatabase.
//
// A user keeps a reference: the source outlives it. In the program the
// source is the data module; in tests and on a worker with its own
// connection it is a NamedConnection that the caller keeps alive.
//
// The rule of the program's main connection (what database() hands out, how
// a dropped link is reopened and which statements are repeated) is stated in
// data/main_link.h.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

namespace corvane {

class DatabaseConnection {
public:
    virtual ~DatabaseConnection() = default;

    // The connection to use now; an invalid one when there is none.
    virtual QSqlDatabase database() const = 0;

    // After a statement on database() failed with `failure`: true when the
    // failure was a lost link and the connection has been opened anew (once).
    // The caller then repeats the statement only when that cannot do anything
    // twice (a read, a write of absolute values); else its outcome is
    // unknown. Default: no reopening.
    virtual bool reopenIfLost(const QSqlError& failure)
    {
        (void)failure;
        return false;
    }
};

// The server's "lock wait timeout exceeded" (1205): the statement waited for
// a table another connection holds and gave up before doing anything.
inline bool isLockWaitError(const QString& nativeCode)
{
    return nativeCode.trimmed() == QLatin1String("1205");
}

// What the user is told when a statement gave up waiting for a table lock.
inline QString lockedTableText()
{
    return QStringLiteral("Таблица занята другим рабочим местом или заданием обслуживания базы данных. "
                          "Повторите через несколько секунд.");
}

// The text of a statement's failure for the user: lockedTableText() for a
// lock wait, else the driver's text.
inline QString userErrorText(const QString& text, const QString& nativeCode)
{
    return isLockWaitError(nativeCode) ? lockedTableText() : text;
}
inline QString userErrorText(const QSqlError& error)
{
    return userErrorText(error.text(), error.nativeErrorCode());
}

// A connection by its Qt connection name; not opened here.
class NamedConnection final : public DatabaseConnection {
public:
    explicit NamedConnection(QString connectionName) : m_name(std::move(connectionName)) {}
    explicit NamedConnection(const QSqlDatabase& db) : m_name(db.connectionName()) {}

    QSqlDatabase database() const override
    {
        return QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false) : QSqlDatabase();
    }

private:
    QString m_name;
};

}  // namespace corvane
