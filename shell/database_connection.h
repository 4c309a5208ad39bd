#pragma once
// Where a store or a window gets the program's current database connection.
// The connection can change while the program runs (the private server or
// the networked one, after the options are applied), so a user keeps the
// source and asks it at each use instead of keeping a QSqlDatabase.
//
// A user keeps a reference: the source outlives it. In the program the
// source is the data module; in tests and on a worker with its own
// connection it is a NamedConnection that the caller keeps alive.
#include <QSqlDatabase>
#include <QString>

namespace corvane {

class DatabaseConnection {
public:
    virtual ~DatabaseConnection() = default;

    // The connection to use now; an invalid one when there is none.
    virtual QSqlDatabase database() const = 0;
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
