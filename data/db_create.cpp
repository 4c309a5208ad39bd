/*
 * Creates a database and fills it, one SQL statement at a time. createDatabaseWithSchema makes the
 * database and its tables; loadStartData then expects those tables and runs the start lines
 * against them. Both stop at the first failed statement or refused progress call, and the result
 * tells how many statements went through. Stopped midway, the first drops the database, and the
 * second does too unless told Keep.
 */
#include "data/db_create.h"

#include "data/schema.h"
#include "data/sql_names.h"
#include "shell/settings_store.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace corvane {

bool isSystemSchema(const QString& name)
{
    static const QStringList system = {QStringLiteral("information_schema"), QStringLiteral("mysql"),
                                       QStringLiteral("performance_schema"), QStringLiteral("sys")};
    return system.contains(name.trimmed().toLower());
}

// On a failed query *exists keeps its old value, so check the return value first.
bool databaseExists(QSqlDatabase& server, const QString& name, bool* exists, QString* error)
{
    QSqlQuery q(server);
    q.prepare(QStringLiteral("SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA WHERE SCHEMA_NAME = ?"));
    q.addBindValue(name);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    *exists = q.next();
    return true;
}

bool dropDatabase(QSqlDatabase& server, const QString& name, QString* error)
{
    QSqlQuery q(server);
    // A database name cannot be a bound value, so it goes into the text as a quoted identifier.
    if (q.exec(QStringLiteral("DROP DATABASE ") + quoteIdentifier(name)))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

CreateStep createDatabaseWithSchema(QSqlDatabase& server, const QString& name, bool replace,
                                    const CreateProgress& progress)
{
    CreateStep r;
    QSqlQuery q(server);
    if (replace && !q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(name))) {
        r.error = q.lastError().text();
        return r;
    }
    if (!q.exec(QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + quoteIdentifier(name)
                + QStringLiteral(" DEFAULT CHARACTER SET cp1251"))) {
        r.error = q.lastError().text();
        return r;
    }
    const QStringList statements = schemaStatements(name);
    for (const QString& sql : statements) {
        if (!q.exec(sql)) {
            // r.done counts finished statements, so with 4 done the failing one is number 5.
            r.error = QStringLiteral("таблица %1: %2").arg(r.done + 1).arg(q.lastError().text());
            dropDatabase(server, name);
            return r;
        }
        ++r.done;
        if (progress && !progress(r.done)) {
            r.error = QStringLiteral("прервано");
            dropDatabase(server, name);
            return r;
        }
    }
    r.ok = true;
    return r;
}

bool startDataLineWanted(const QString& line, bool demo)
{
    // A case-sensitive search of the whole line, not just of the table name.
    return demo || line.contains(QLatin1String("params"));
}

CreateStep loadStartData(QSqlDatabase& server, const QString& name, const QStringList& lines, bool demo,
                         const CreateProgress& progress, StartDataFailure onFailure)
{
    CreateStep r;
    QSqlQuery q(server);
    int number = 0;
    for (const QString& line : lines) {
        // Counted before the filters, so an error names the line's place in the whole list,
        // skipped lines included.
        ++number;
        if (!startDataLineWanted(line, demo))
            continue;
        const QString sql = startDataStatement(line, name);
        if (sql.isEmpty())
            continue;
        if (!q.exec(sql)) {
            r.error = QStringLiteral("строка %1 начальных данных: %2").arg(number).arg(q.lastError().text());
            if (onFailure == StartDataFailure::Drop)
                dropDatabase(server, name);
            return r;
        }
        ++r.done;
        if (progress && (number % 100 == 1) && !progress(number)) {
            r.error = QStringLiteral("прервано");
            if (onFailure == StartDataFailure::Drop)
                dropDatabase(server, name);
            return r;
        }
    }
    r.ok = true;
    return r;
}

}  // namespace corvane
