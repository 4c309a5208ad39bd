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
