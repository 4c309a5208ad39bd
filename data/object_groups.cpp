/*
 * Reads and changes the rows of sgroups_objects over the caller's connection. Each function runs
 * one statement in a query of its own and turns a refused one into a DbError carrying the driver's
 * error, so there is no status to check after a normal return.
 */
#include "data/object_groups.h"

#include "data/db_error.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace corvane {

QVector<GroupRow> readGroups(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select id, name from sgroups_objects order by id")))
        throw DbError(QStringLiteral("Reading sgroups_objects"), q.lastError());
    QVector<GroupRow> groups;
    while (q.next())
        groups.append(GroupRow{q.value(0).toInt(), q.value(1).toString()});
    return groups;
}

qint32 addGroup(QSqlDatabase& db, const QString& name)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("insert into sgroups_objects (name) values (?)"));
    q.addBindValue(name);
    if (!q.exec())
        throw DbError(QStringLiteral("Adding a group"), q.lastError());
    // Must be asked of the query that ran the insert; a driver that reports no id gives 0 here.
    return q.lastInsertId().toInt();
}

void renameGroup(QSqlDatabase& db, qint32 id, const QString& name)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE sgroups_objects set name=? WHERE id=?"));
    q.addBindValue(name);
    q.addBindValue(id);
    // An id that matches no row is no error: the statement succeeds and changes nothing.
    if (!q.exec())
        throw DbError(QStringLiteral("Renaming group %1").arg(id), q.lastError());
}

void deleteGroup(QSqlDatabase& db, qint32 id)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM sgroups_objects WHERE id=?"));
    q.addBindValue(id);
    if (!q.exec())
        throw DbError(QStringLiteral("Deleting group %1").arg(id), q.lastError());
}

}  // namespace corvane
