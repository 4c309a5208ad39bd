#pragma once
// The statements of one upgrade step, run one after another on a worker's
// connection. A statement whose link is lost may or may not have been done:
// whether its change is there is looked at on a new connection (a clone of
// the lost one). A change that is there counts as done; one that is missing
// is made once more on the new connection, which then runs the statements
// that follow. When no look can tell (information_schema does not show
// that kind of change, or the new connection fails as well), the outcome
// is unknown and nothing more is sent. A link cut because the program is
// ending (SqlRunner::workerCutShort) is not reopened: nothing more is sent.
//
// Every connection of the run waits for a table another connection holds
// (another workstation's LOCK TABLES, a maintenance job) no longer than the
// main connection does (kMainLockWaitSeconds): the statement then fails with
// the server's lock wait error (isLockWaitError) before it has changed
// anything, and the start-up waits for the table and runs the step again
// instead of waiting silently for as long as the server allows.
#include "data/connection.h"
#include "data/schema_names.h"
#include "data/sql_runner.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

namespace corvane {

class UpgradeRun {
public:
    // Whether the change of the statement is there, looked at on `db`;
    // Unknown, with *error, when the look fails or cannot tell.
    using Look = std::function<SchemaChange(QSqlDatabase& db, QString* error)>;

    // Bounds the lock wait of `db`'s session (see above).
    explicit UpgradeRun(const QSqlDatabase& db);
    ~UpgradeRun();
    UpgradeRun(const UpgradeRun&) = delete;
    UpgradeRun& operator=(const UpgradeRun&) = delete;

    // Runs `sql`. After a lost link `look` (unset: the tables and columns
    // of the current database, see schemaChange) tells what it did. Once
    // outcomeUnknown(), nothing runs: the result is a failure "not sent".
    SqlResult exec(const QString& sql, const Look& look = {});

    // The connection the next statement runs on.
    QSqlDatabase& db() { return m_db; }
    bool outcomeUnknown() const { return m_unknown; }

private:
    std::unique_ptr<ClonedConnection> m_again;  // the newest clone, after a lost link
    QSqlDatabase m_db;
    bool m_unknown = false;
};

}  // namespace corvane
