/*
 * Reads and writes the table laidroutes through free functions that share no state: each table
 * function takes the connection and reports failure through its return value and an optional error
 * text. Dates and times pass between day counts in memory and QDate or QTime in SQL by way of four
 * small converters. runRouteChange sits on top: it picks the functions for one planned change and
 * gathers their results in an outcome. An empty name marks a group row throughout, and no function
 * opens a transaction, so grouping statements is left to the caller.
 */
#include "geo/route_store.h"

#include "geo/bookmark_edit.h"
#include "geo/bookmark_node.h"
#include "shell/daycount.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

#include <cmath>

namespace corvane {

namespace {

void keepRouteError(QString* error, const QSqlQuery& q)
{
    if (error)
        *error = q.lastError().text();
}

// Writes *error only on failure; success leaves it as it was. routeGroupExists and runRouteChange
// depend on this to tell a failed query from an empty result.
bool execRouteStatement(QSqlQuery& q, QString* error)
{
    if (q.exec())
        return true;
    keepRouteError(error, q);
    return false;
}

// A day count that DecodeDate rejects becomes an invalid QDate.
QDate dateOf(double day)
{
    int y = 0, m = 0, d = 0;
    if (!DecodeDate(day, y, m, d))
        return {};
    return QDate(y, m, d);
}

// Uses only the fraction of the day count: 45000.75 leaves 0.75, which is 18:00:00. Subtracting
// the floor keeps the fraction from going negative for a negative count. Milliseconds are dropped.
QTime timeOf(double t)
{
    int h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(t - std::floor(t), h, m, s, ms);
    return QTime(h, m, s);
}

// NULL or an unreadable value gives 0, so a missing date cannot be told from day count 0.
double dayOf(const QVariant& v)
{
    const QDate d = v.toDate();
    return d.isValid() ? EncodeDate(d.year(), d.month(), d.day()) : 0;
}

// As with dayOf, a missing time reads as 0, the same as midnight.
double timeOfDay(const QVariant& v)
{
    const QTime t = v.toTime();
    return t.isValid() ? EncodeTime(t.hour(), t.minute(), t.second(), 0) : 0;
}

}  // namespace

bool readRouteRows(QSqlDatabase db, std::vector<LaidRouteRow>& rows, QString* error)
{
    // Cleared before the query, so a failed read leaves the list empty rather than stale.
    rows.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT id, l_group, l_name, l_date, l_time, l_len, l_color, l_route, checked "
                               "FROM laidroutes ORDER BY id"))) {
        keepRouteError(error, q);
        return false;
    }
    const QString undefined = undefinedGroupName();
    // Ids are only collected in the loop. The rewrites wait until the last row is read, so no
    // UPDATE is sent while the forward-only SELECT is still being walked on the same connection.
    std::vector<qint32> ungrouped;
    while (q.next()) {
        LaidRouteRow r;
        r.id = q.value(0).toInt();
        r.group = q.value(1).toString();
        ArtLaidRoute& a = r.route;
        a.name = q.value(2).toString();
        a.checked = q.value(8).toInt() != 0;
        // A group row keeps the defaults for everything but name and checked; its id is set in
        // r.id but not in the route.
        if (!a.name.isEmpty()) {
            // A value that does not read keeps the default.
            a.id = r.id;
            a.date = dayOf(q.value(3));
            a.time = timeOfDay(q.value(4));
            bool ok = false;
            const double len = q.value(5).toDouble(&ok);
            // A number that parses but is infinite or NaN also counts as unreadable and gives 0.
            a.length = ok && std::isfinite(len) ? len : 0;
            a.color = q.value(6).toInt();
            // Points text that breaks off does not fail the read: the points returned are kept and
            // the reason travels with the row.
            RoutePointsRead p = readRoutePoints(q.value(7).toByteArray());
            a.points = std::move(p.points);
            r.pointsFault = p.fault;
        }
        if (r.group.isEmpty()) {
            r.group = undefined;
            ungrouped.push_back(r.id);
        }
        rows.push_back(std::move(r));
    }
    // A row that cannot be rewritten still shows in the group.
    for (qint32 id : ungrouped)
        setRouteGroup(db, id, undefined);
    return true;
}

qint64 insertRouteRow(QSqlDatabase db, const LaidRouteRecord& row, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO laidroutes (l_group, l_name, l_date, l_time, l_len, l_color, l_route, "
                             "checked) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    // Never NULL: a group row's name is the empty text.
    q.addBindValue(row.group.isNull() ? QStringLiteral("") : row.group);
    q.addBindValue(row.name.isNull() ? QStringLiteral("") : row.name);
    q.addBindValue(dateOf(row.date));
    q.addBindValue(timeOf(row.time));
    q.addBindValue(row.length);
    q.addBindValue(row.color);
    // QByteArray("") is empty but not null, so a group row too stores a value here.
    q.addBindValue(row.name.isEmpty() ? QByteArray("") : routePointsText(row.points));
    q.addBindValue(row.checked ? 1 : 0);
    if (!execRouteStatement(q, error))
        return -1;
    return q.lastInsertId().toLongLong();
}

// False has two causes: a failed query, which sets *error, and an id with no row, which does not.
// In both cases *date and *time stay untouched; neither pointer may be null.
bool readRouteMoment(QSqlDatabase db, qint64 id, double* date, double* time, QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT l_date, l_time FROM laidroutes WHERE id=?"));
    q.addBindValue(id);
    if (!execRouteStatement(q, error))
        return false;
    if (!q.next())
        return false;
    *date = dayOf(q.value(0));
    *time = timeOfDay(q.value(1));
    return true;
}

// False means either no such row or a failed query. A caller that must know which passes an error
// string that starts empty and checks it afterwards.
bool routeGroupExists(QSqlDatabase db, const QString& path, QString* error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT id FROM laidroutes WHERE %1 LIMIT 1").arg(exactCondition(QStringLiteral("l_group"))));
    q.addBindValue(path);
    if (!execRouteStatement(q, error))
        return false;
    return q.next();
}

// Success means the statement ran, not that a row was there: an unknown id also returns true. The
// same goes for deleteRouteRow and setRouteGroup.
bool updateRouteRow(QSqlDatabase db, qint64 id, const QString& name, qint32 color, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE laidroutes SET l_name=?, l_color=? WHERE id=?"));
    q.addBindValue(name);
    q.addBindValue(color);
    q.addBindValue(id);
    return execRouteStatement(q, error);
}

int renameRouteGroups(QSqlDatabase db, const QString& oldPath, const QString& newPath, QString* error)
{
    QSqlQuery q(db);
    // SUBSTRING counts from 1, so oldPath.size() + 1 is the first character after the old prefix.
    // Renaming "A|B" to "A|C" starts at 4: "A|B|D" keeps "|D" and becomes "A|C|D", while "A|B"
    // itself keeps nothing and becomes "A|C".
    q.prepare(QStringLiteral("UPDATE laidroutes SET l_group = CONCAT(CONVERT(? USING cp1251), SUBSTRING(l_group, ?)) "
                             "WHERE %1")
                  .arg(branchCondition(QStringLiteral("l_group"))));
    q.addBindValue(newPath);
    q.addBindValue(int(oldPath.size()) + 1);
    // Placeholders are filled by position, so the branch values of the WHERE come after the two
    // values of the SET.
    bindBranch(q, oldPath);
    if (!execRouteStatement(q, error))
        return -1;
    return q.numRowsAffected();
}

bool deleteRouteRow(QSqlDatabase db, qint64 id, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM laidroutes WHERE id=?"));
    q.addBindValue(id);
    return execRouteStatement(q, error);
}

// Selects rows with the same branch condition as renameRouteGroups, so both act on the same set
// for a given path.
int deleteRouteGroup(QSqlDatabase db, const QString& path, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM laidroutes WHERE %1").arg(branchCondition(QStringLiteral("l_group"))));
    bindBranch(q, path);
    if (!execRouteStatement(q, error))
        return -1;
    return q.numRowsAffected();
}

bool setRouteGroup(QSqlDatabase db, qint64 id, const QString& group, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE laidroutes SET l_group=? WHERE id=?"));
    q.addBindValue(group);
    q.addBindValue(id);
    return execRouteStatement(q, error);
}

// Each batch takes at most two statements, one per state. 1200 states make batches of 500, 500 and
// 200, so at most six statements. A failure ends the loop but does not undo the statements already
// run.
bool saveRouteChecks(QSqlDatabase db, const std::vector<std::pair<qint32, bool>>& states, QString* error)
{
    for (size_t from = 0; from < states.size(); from += kRouteCheckBatch) {
        const size_t to = std::min(states.size(), from + size_t(kRouteCheckBatch));
        for (const bool value : {true, false}) {
            // The ids go into the SQL as text because their number varies; they are formatted from
            // integers, so they need no quoting.
            QString ids;
            for (size_t i = from; i < to; ++i)
                if (states[i].second == value && states[i].first > 0) {
                    if (!ids.isEmpty())
                        ids += QLatin1Char(',');
                    ids += QString::number(states[i].first);
                }
            // Without this an empty list would produce IN (), which MySQL rejects as a syntax
            // error.
            if (ids.isEmpty())
                continue;
            QSqlQuery q(db);
            q.prepare(QStringLiteral("UPDATE laidroutes SET checked=? WHERE id IN (%1)").arg(ids));
            q.addBindValue(value ? 1 : 0);
            if (!execRouteStatement(q, error))
                return false;
        }
    }
    return true;
}

RouteChangeOutcome runRouteChange(QSqlDatabase db, const RouteChange& c)
{
    RouteChangeOutcome o;
    QString* error = &o.error;
    switch (c.kind) {
    case RouteChange::Kind::Insert:
        o.id = c.records.empty() ? -1 : insertRouteRow(db, c.records.front(), error);
        o.ok = o.id >= 0;
        // No error string is passed: the row is already in the table, so a failed read back leaves
        // ok true and only momentRead false.
        if (o.ok)
            o.momentRead = readRouteMoment(db, o.id, &o.date, &o.time);
        break;
    case RouteChange::Kind::InsertGroup: {
        if (c.records.empty())
            break;
        o.groupTaken = routeGroupExists(db, c.records.front().group, error);
        // A path already taken counts as success with nothing written. When the lookup itself
        // failed, groupTaken is false and so is ok. Either way the insert is not reached.
        if (o.groupTaken || !o.error.isEmpty()) {
            o.ok = o.groupTaken;
            break;
        }
        o.id = insertRouteRow(db, c.records.front(), error);
        o.ok = o.id >= 0;
        break;
    }
    case RouteChange::Kind::InsertMany:
        // The error string is handed over only while ok still holds, so the first failure's text
        // survives later ones.
        for (const LaidRouteRecord& r : c.records)
            if (insertRouteRow(db, r, o.ok ? error : nullptr) < 0)
                o.ok = false;
        break;
    case RouteChange::Kind::Update:
        o.ok = updateRouteRow(db, c.id, c.name, c.color, error);
        break;
    case RouteChange::Kind::RenameGroups:
        // A rename that matches no row returns 0 and is still a success; only a negative count is
        // a failure. DeleteGroup follows the same rule.
        o.ok = renameRouteGroups(db, c.path, c.newPath, error) >= 0;
        break;
    case RouteChange::Kind::DeleteRow:
        o.ok = deleteRouteRow(db, c.id, error);
        break;
    case RouteChange::Kind::DeleteGroup:
        o.ok = deleteRouteGroup(db, c.path, error) >= 0;
        break;
    case RouteChange::Kind::SetGroup:
        o.ok = setRouteGroup(db, c.id, c.newPath, error);
        break;
    }
    return o;
}

}  // namespace corvane
