/*
 * Reads and writes the rows of schedules, groups, planned points and stops through one borrowed
 * connection. Writes with values go through exec, which leaves the reason of a failure in error_;
 * the list readers run their own query and fill the same error_. Points and stops have no position
 * column: their place in the list is their id order, so putting an entry in the middle means
 * writing the tail again under new ids. Both lists share one insert-before template for that and
 * one delete by ids.
 */
#include "monitor/schedule_store.h"

#include "data/bound_statement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace corvane {

// The pointers are optional: callers pass insertId only when they need the new row's id, and the
// defaults leave both null.
bool ScheduleStore::exec(const QString& sql, const QVariantList& values, qint64* insertId, int* affected)
{
    return execBound(db_.database(), sql, values, &error_, insertId, affected);
}

// The LEFT JOIN keeps a schedule whose group row no longer exists; its group name is then NULL and
// becomes an empty string. An inner join would drop such a schedule from the list.
QVector<ScheduleRow> ScheduleStore::schedules()
{
    QVector<ScheduleRow> out;
    QSqlQuery q(db_.database());
    if (!q.exec(QStringLiteral("SELECT s.id, s.name_schedule, s.interval1, s.interval2, s.plan_fuel, s.id_group, g.name "
                               "FROM schedule s LEFT JOIN schedule_groups g ON g.id = s.id_group ORDER BY s.id"))) {
        error_ = userErrorText(q.lastError());
        return out;
    }
    while (q.next()) {
        ScheduleRow r;
        r.id = q.value(0).toLongLong();
        r.name = q.value(1).toString();
        r.interval1 = q.value(2).toInt();
        r.interval2 = q.value(3).toInt();
        r.planFuel = q.value(4).toLongLong();
        r.idGroup = q.value(5).toInt();
        r.groupName = q.value(6).toString();
        out << r;
    }
    return out;
}

// Searches the full list, so the row found carries its group name too. An empty result stands for
// an unknown id as well as for a failed query.
std::optional<ScheduleRow> ScheduleStore::schedule(qint64 id)
{
    for (const ScheduleRow& r : schedules())
        if (r.id == id)
            return r;
    return std::nullopt;
}

qint64 ScheduleStore::addSchedule(const ScheduleRow& row)
{
    qint64 id = 0;
    if (!exec(QStringLiteral("INSERT INTO schedule (name_schedule, interval1, interval2, plan_fuel, id_group) "
                             "VALUES (?, ?, ?, ?, ?)"),
              {row.name, row.interval1, row.interval2, row.planFuel, row.idGroup}, &id))
        return 0;
    return id;
}

// An UPDATE that matches no row is not an SQL error, so the row is looked up first to report a
// schedule that has gone.
bool ScheduleStore::updateSchedule(const ScheduleRow& row)
{
    if (!schedule(row.id)) {
        error_ = QStringLiteral("нет расписания с id %1").arg(row.id);
        return false;
    }
    return exec(QStringLiteral("UPDATE schedule SET name_schedule=?, interval1=?, interval2=?, plan_fuel=?, "
                               "id_group=? WHERE id=? LIMIT 1"),
                {row.name, row.interval1, row.interval2, row.planFuel, row.idGroup, row.id});
}

// The chain stops at the first statement that fails. The acknowledgements have to go before the
// runs, because the join finds them through the schedule_objects rows that the next statement
// removes.
bool ScheduleStore::deleteSchedule(qint64 id)
{
    // The acknowledgements name the run (a schedule_objects row), not the schedule.
    return exec(QStringLiteral("DELETE FROM schedule WHERE id=?"), {id})
        && exec(QStringLiteral("DELETE k FROM schedule_kvit k JOIN schedule_objects o ON o.id = k.id_schedule "
                               "WHERE o.id_schedule=?"),
                {id})
        && exec(QStringLiteral("DELETE FROM schedule_objects WHERE id_schedule=?"), {id})
        && exec(QStringLiteral("DELETE FROM schedule_points WHERE id_schedule=?"), {id});
}

QVector<ScheduleGroup> ScheduleStore::groups()
{
    QVector<ScheduleGroup> out;
    QSqlQuery q(db_.database());
    if (!q.exec(QStringLiteral("SELECT id, name FROM schedule_groups ORDER BY id"))) {
        error_ = userErrorText(q.lastError());
        return out;
    }
    while (q.next())
        out << ScheduleGroup{q.value(0).toInt(), q.value(1).toString()};
    return out;
}

qint32 ScheduleStore::addGroup(const QString& name)
{
    qint64 id = 0;
    if (!exec(QStringLiteral("INSERT INTO schedule_groups (name) VALUES (?)"), {name}, &id))
        return 0;
    return qint32(id);
}

bool ScheduleStore::renameGroup(qint32 id, const QString& name)
{
    return exec(QStringLiteral("UPDATE schedule_groups SET name=? WHERE id=? LIMIT 1"), {name, id});
}

// Schedules of the group keep their id_group; schedules() then lists them with an empty group
// name.
bool ScheduleStore::deleteGroup(qint32 id)
{
    return exec(QStringLiteral("DELETE FROM schedule_groups WHERE id=?"), {id});
}

QVector<SchedulePoint> ScheduleStore::points(qint64 scheduleId)
{
    QVector<SchedulePoint> out;
    QSqlQuery q(db_.database());
    // Adding 0e0 turns the single-precision columns into doubles on the server, which would
    // otherwise hand them over rounded to about six significant digits.
    q.prepare(QStringLiteral("SELECT id, name_point, lat+0e0, lon+0e0, time_point, race FROM schedule_points "
                             "WHERE id_schedule=? ORDER BY id"));
    q.bindValue(0, scheduleId);
    if (!q.exec()) {
        error_ = userErrorText(q.lastError());
        return out;
    }
    while (q.next()) {
        SchedulePoint p;
        p.id = q.value(0).toLongLong();
        p.name = q.value(1).toString();
        p.lat = q.value(2).toDouble();
        p.lon = q.value(3).toDouble();
        p.time = q.value(4).toTime();
        p.race = q.value(5).toInt() != 0;
        out << p;
    }
    return out;
}

// The time is stored in whole seconds and race as 1 or 0, which points() reads back as nonzero or
// zero. The id of p is not written: the row gets a new one, which the copies made by insertBefore
// depend on.
bool ScheduleStore::writePoint(qint64 scheduleId, const SchedulePoint& p, qint64* id)
{
    return exec(QStringLiteral("INSERT INTO schedule_points (id_schedule, name_point, lat, lon, time_point, race) "
                               "VALUES (?, ?, ?, ?, ?, ?)"),
                {scheduleId, p.name, p.lat, p.lon, p.time.toString(QStringLiteral("HH:mm:ss")), p.race ? 1 : 0},
                id);
}

bool ScheduleStore::appendPoint(qint64 scheduleId, const SchedulePoint& p)
{
    return writePoint(scheduleId, p, nullptr);
}

bool ScheduleStore::updatePoint(const SchedulePoint& p)
{
    if (!exec(QStringLiteral("UPDATE schedule_points SET name_point=?, lat=?, lon=?, time_point=?, race=? "
                             "WHERE id=? LIMIT 1"),
              {p.name, p.lat, p.lon, p.time.toString(QStringLiteral("HH:mm:ss")), p.race ? 1 : 0, p.id}))
        return false;
    return true;
}

// A table name cannot be bound as a value, so it is put into the text; the callers here pass fixed
// names only.
bool ScheduleStore::deleteIds(const char* table, const QVector<qint64>& ids)
{
    bool ok = true;
    // exec stands before ok so that an earlier failure does not skip the remaining ids: with 5, 6,
    // 7 and a failure at 6, row 7 is still deleted and the result is false.
    for (qint64 id : ids)
        ok = exec(QStringLiteral("DELETE FROM %1 WHERE id=?").arg(QLatin1String(table)), {id}) && ok;
    return ok;
}

bool ScheduleStore::deletePoints(const QVector<qint64>& ids)
{
    return deleteIds("schedule_points", ids);
}

namespace {

// The insert-before of both lists: the new entry and copies of the tail are
// written first, the old tail rows go last, so no entry is ever missing.
template <typename Row, typename Write, typename Fault, typename Erase>
bool insertBefore(const QVector<Row>& rows, qint64 beforeId, const Row& fresh, Write write, Fault fault,
                  QString& error, Erase erase)
{
    // Relies on new rows getting higher ids than the existing ones. With rows 1, 2, 3 and beforeId
    // 2, the fresh entry becomes 4 and the copies of 2 and 3 become 5 and 6; once 2 and 3 are
    // deleted, id order reads 1, 4, 5, 6.
    int cut = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].id == beforeId)
            cut = i;
    // Nothing has been written yet, so an entry that is not in the list ends the command without
    // any change.
    if (cut < 0) {
        error = QStringLiteral("запись %1 уже удалена").arg(beforeId);
        return false;
    }
    // The ids to delete are kept in two lists: written is for undoing a failure, oldTail for
    // finishing a success. Only one of them is erased in a run.
    QVector<qint64> written;
    QVector<qint64> oldTail;
    bool ok = true;
    qint64 id = 0;
    ok = write(fresh, &id);
    if (ok)
        written << id;
    // Starts at the cut itself, since the entry beforeId must also move behind the fresh one. The
    // loop ends at the first failed write, and only ids of rows really written are noted.
    for (int i = cut; ok && i < rows.size(); ++i) {
        oldTail << rows[i].id;
        ok = write(rows[i], &id);
        if (ok)
            written << id;
    }
    if (ok && fault()) {
        ok = false;
        error = QStringLiteral("вставка прервана");
    }
    if (!ok) {
        // error refers to the store's error_, which the deletions of the undo can overwrite, so
        // the first reason is saved and put back.
        const QString reason = error;
        erase(written);
        error = reason;
        return false;
    }
    // Reached only when the fresh entry and every copy are in the table. The result is that of
    // deleting the old rows.
    return erase(oldTail);
}

}  // namespace

// The list is read anew here, so beforeId is checked against the table's present rows and not
// against what the caller last displayed. Each copy is written under scheduleId.
bool ScheduleStore::insertPointBefore(qint64 scheduleId, qint64 beforeId, const SchedulePoint& p)
{
    const QVector<SchedulePoint> rows = points(scheduleId);
    return insertBefore(
        rows, beforeId, p, [&](const SchedulePoint& r, qint64* id) { return writePoint(scheduleId, r, id); },
        [this] { return faultAfterWrite(); }, error_,
        [this](const QVector<qint64>& ids) { return deletePoints(ids); });
}

QVector<ScheduleStop> ScheduleStore::stops(qint64 scheduleId)
{
    QVector<ScheduleStop> out;
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral("SELECT id, names, lon, lat FROM schedule_inter WHERE id_sched=? ORDER BY id"));
    q.bindValue(0, scheduleId);
    if (!q.exec()) {
        error_ = userErrorText(q.lastError());
        return out;
    }
    // The columns are selected as lon, lat to match the field order of ScheduleStop, which is
    // filled by position; swapping them here would exchange the coordinates.
    while (q.next())
        out << ScheduleStop{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toDouble(),
                            q.value(3).toDouble()};
    return out;
}

bool ScheduleStore::writeStop(qint64 scheduleId, const ScheduleStop& s, qint64* id)
{
    return exec(QStringLiteral("INSERT INTO schedule_inter (id_sched, names, lat, lon) VALUES (?, ?, ?, ?)"),
                {scheduleId, s.name, s.lat, s.lon}, id);
}

bool ScheduleStore::appendStop(qint64 scheduleId, const ScheduleStop& s)
{
    return writeStop(scheduleId, s, nullptr);
}

bool ScheduleStore::insertStopBefore(qint64 scheduleId, qint64 beforeId, const ScheduleStop& s)
{
    const QVector<ScheduleStop> rows = stops(scheduleId);
    return insertBefore(
        rows, beforeId, s, [&](const ScheduleStop& r, qint64* id) { return writeStop(scheduleId, r, id); },
        [this] { return faultAfterWrite(); }, error_,
        [this](const QVector<qint64>& ids) { return deleteStops(ids); });
}

bool ScheduleStore::updateStop(const ScheduleStop& s)
{
    return exec(QStringLiteral("UPDATE schedule_inter SET names=?, lat=?, lon=? WHERE id=? LIMIT 1"),
                {s.name, s.lat, s.lon, s.id});
}

bool ScheduleStore::deleteStops(const QVector<qint64>& ids)
{
    return deleteIds("schedule_inter", ids);
}

// The source list is read completely before the first write, so pasting a schedule onto itself
// doubles its stops once and does not run on. A schedule id of zero or less means there is nothing
// to paste and counts as success. A stop that fails to write does not hold back the following
// ones, but makes the result false.
bool ScheduleStore::pasteStops(qint64 from, qint64 to)
{
    if (from <= 0 || to <= 0)
        return true;
    bool ok = true;
    for (const ScheduleStop& s : stops(from))
        ok = writeStop(to, s, nullptr) && ok;
    return ok;
}

}  // namespace corvane
