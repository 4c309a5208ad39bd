/*
 * Compacts the tables of a database that report free space and stops at the first failure. The two
 * public runs share one loop, which lists the base tables, measures each, and sends OPTIMIZE and
 * then FLUSH where there is something to gain. The run for the program's own tables first asks
 * whose database it is and passes a name filter to that loop.
 */
#include "data/table_optimize.h"

#include "data/connection.h"
#include "data/db_backup.h"
#include "data/program_database.h"
#include "data/sql_names.h"
#include "shell/language.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace corvane {
namespace {

constexpr int kTableLine = 781;  // "Таблица: "" + name + """

// Runs a maintenance statement and reads its result rows: a row whose
// Msg_type is "error" is a failure. *lostLink tells a failure that lost the
// link.
bool runMaintenance(QSqlDatabase& db, const QString& sql, QString* error, bool* lostLink)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        *error = q.lastError().text();
        *lostLink = isLostLinkError(q.lastError().nativeErrorCode());
        return false;
    }
    // A statement without a result set has no such column: the index is -1, the loop is skipped
    // and the statement counts as done.
    const int type = q.record().indexOf(QStringLiteral("Msg_type"));
    const int text = q.record().indexOf(QStringLiteral("Msg_text"));
    while (type >= 0 && q.next())
        if (q.value(type).toString().compare(QLatin1String("error"), Qt::CaseInsensitive) == 0) {
            *error = text >= 0 ? q.value(text).toString() : QStringLiteral("error");
            // The server did answer here, so *lostLink keeps the false the caller gave it.
            return false;
        }
    return true;
}

// The work of both: every base table that `wanted` takes (unset: all).
OptimizeResult optimizeSome(QSqlDatabase& db, const QString& dbName, OptimizeWatch* watch,
                            bool (*wanted)(const QString& table))
{
    OptimizeResult r;
    QStringList tables;
    if (!listBaseTables(db, &tables, &r.error))
        return r;
    for (const QString& t : tables) {
        if (wanted && !wanted(t))
            continue;
        if (watch)
            watch->tableLine(restr(kTableLine) + t + QLatin1Char('"'));
        // Three outcomes: -1 ends the job, 0 passes the table over, and more, say 4096, has it
        // compacted and counted.
        const qint64 free = tableFreeSpace(db, dbName, t, &r.error);
        if (free < 0) {
            r.failedTable = t;
            return r;
        }
        if (free > 0) {
            const QString name = quoteIdentifier(dbName) + QLatin1Char('.') + quoteIdentifier(t);
            bool lost = false;
            // The || keeps FLUSH from being sent when OPTIMIZE failed.
            if (!runMaintenance(db, QStringLiteral("OPTIMIZE TABLE ") + name, &r.error, &lost)
                || !runMaintenance(db, QStringLiteral("FLUSH TABLE ") + name, &r.error, &lost)) {
                // Nothing more goes to the server after a lost link: what the
                // statement did is not known.
                r.failedTable = t;
                r.outcomeUnknown = lost;
                return r;
            }
            ++r.optimized;
        }
        // Asked also after a table that had no free space, but not after one the filter left out.
        // A stop after the last table still makes the result a failure, with the count of
        // compacted tables kept.
        if (watch && !watch->goOn()) {
            r.error = QStringLiteral("прервано");
            return r;
        }
    }
    r.ok = true;
    return r;
}

}  // namespace

qint64 tableFreeSpace(QSqlDatabase& db, const QString& dbName, const QString& table, QString* error)
{
    QSqlQuery q(db);
    // A partitioned table has a row per partition here, so the sum is needed: 100, 0 and 50 free
    // bytes give 150.
    q.prepare(QStringLiteral("SELECT SUM(DATA_FREE) AS freedata FROM INFORMATION_SCHEMA.PARTITIONS "
                             "WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ?"));
    q.addBindValue(dbName);
    q.addBindValue(table);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return -1;
    }
    if (!q.next())
        return 0;
    bool ok = false;
    const qint64 n = q.value(0).toLongLong(&ok);
    // SUM over no rows is NULL, which also comes out as 0: a table the schema does not list is
    // passed over, not reported as an error.
    return ok ? n : 0;
}

OptimizeResult optimizeTables(QSqlDatabase& db, const QString& dbName, OptimizeWatch* watch)
{
    return optimizeSome(db, dbName, watch, nullptr);
}

OptimizeResult optimizeProgramTables(QSqlDatabase& db, const QString& dbName, OptimizeWatch* watch)
{
    QString why;
    const DatabaseOwner owner = databaseOwner(db, &why);
    // Anything but a clear yes refuses, including an owner that could not be determined; no table
    // has been listed or changed by then.
    if (owner != DatabaseOwner::Program) {
        OptimizeResult r;
        r.error = owner == DatabaseOwner::Foreign
                      ? QStringLiteral("база данных \"%1\" не является базой данных программы (%2): ничего не "
                                       "изменено")
                            .arg(dbName, why)
                      : QStringLiteral("не видно, чья это база данных \"%1\" (%2): ничего не изменено").arg(dbName, why);
        return r;
    }
    return optimizeSome(db, dbName, watch, isProgramTable);
}

}  // namespace corvane
