/*
 * Decides from table and column names whether a database belongs to the program. The overload that
 * takes a connection reads the schema and passes the names to the other overload, which touches no
 * server and stops at the first thing missing. An unreadable schema gets a verdict of its own, so
 * a failed look is not mistaken for a foreign database. The test for a single table name is
 * separate and plays no part in the verdict.
 */
#include "data/program_database.h"

#include "data/schema.h"
#include "data/schema_names.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace corvane {
namespace {

// The table of `names` called `table` whatever its case (the server keeps
// the case it was created with).
QString findTable(const SchemaNames& names, const QString& table)
{
    for (const QString& t : names.tables)
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return t;
    return QString();
}

// The key has the form "table.column", so `table` must be spelled as findTable() returned it, not
// as the code names it.
bool hasColumn(const SchemaNames& names, const QString& table, const char* column)
{
    return names.columns.contains(table + QLatin1Char('.') + QLatin1String(column));
}

}  // namespace

bool isProgramTable(const QString& table)
{
    static const QStringList own = [] {
        QStringList names = schemaTableNames();
        names << QStringLiteral("tmpgps");
        return names;
    }();
    // At least one digit must follow and nothing after it: sgps_coords17 matches, sgps_coords and
    // sgps_coords17_old do not.
    static const QRegularExpression perObject(QStringLiteral("^sgps_coords\\d+$"),
                                              QRegularExpression::CaseInsensitiveOption);
    return own.contains(table, Qt::CaseInsensitive) || perObject.match(table).hasMatch();
}

DatabaseOwner databaseOwner(const SchemaNames& names, QString* why)
{
    const auto foreign = [why](const QString& text) {
        if (why)
            *why = text;
        return DatabaseOwner::Foreign;
    };
    if (names.tables.isEmpty())
        return foreign(QStringLiteral("в ней нет ни одной таблицы"));
    struct Needed {
        const char* table;
        const char* columns[2];
        bool optional;  // params came with the second version
    } const needed[] = {
        {"gps_objects", {"id_obj", nullptr}, false},
        {"gps_coords", {"id_obj", nullptr}, false},
        {"params", {"id", "data"}, true},
    };
    for (const Needed& n : needed) {
        const QString table = findTable(names, QLatin1String(n.table));
        if (table.isEmpty()) {
            // Only the absence of an optional table is forgiven. If params exists, it must have
            // both id and data, or the database counts as foreign.
            if (n.optional)
                continue;
            return foreign(QStringLiteral("нет таблицы %1").arg(QLatin1String(n.table)));
        }
        for (const char* column : n.columns)
            if (column && !hasColumn(names, table, column))
                return foreign(QStringLiteral("в таблице %1 нет столбца %2").arg(table, QLatin1String(column)));
    }
    // Clears text left from an earlier call, so an empty reason goes with the Program verdict.
    if (why)
        why->clear();
    return DatabaseOwner::Program;
}

DatabaseOwner databaseOwner(QSqlDatabase& db, QString* why, SchemaNames* read)
{
    SchemaNames names;
    if (!db.isOpen() || !readSchemaNames(db, &names)) {
        if (why)
            *why = db.isOpen() ? QStringLiteral("состав таблиц не прочитан: %1").arg(db.lastError().text())
                               : QStringLiteral("нет подключения");
        if (read)
            *read = SchemaNames();
        return DatabaseOwner::Unreadable;
    }
    const DatabaseOwner owner = databaseOwner(names, why);
    // The names are moved out only after the verdict, which still needs them.
    if (read)
        *read = std::move(names);
    return owner;
}

}  // namespace corvane
