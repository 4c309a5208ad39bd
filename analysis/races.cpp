/*
 * Computes the figures of the enabled shifts day by day and stores them as rows of table `races`.
 * RacesComputation::start() finds the first day with a position, deletes the rows to be replaced
 * and sets the day count. Each step() then takes one day, gets the figures of each enabled shift
 * from computeWindow() and writes them through raceRowOf() and insertRace(). Shift windows are
 * built in local time and converted with storedBound() before they reach the database.
 */
#include "analysis/races.h"

#include "monitor/message_selection.h"
#include "monitor/point_texts.h"
#include "monitor/points_loader.h"
#include "shell/daycount.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace corvane {

namespace {

// A datetime value as the table takes it.
QString dateTimeValue(double t)
{
    return dec_date(t) + QLatin1Char(' ') + TimeToStr(t);
}

// A NULL or unreadable datetime reads as 0 and does not fail the row.
double dayCountOf(const QVariant& v)
{
    const QDateTime t = v.toDateTime();
    return t.isValid() ? toDayCount(t) : 0.0;
}

// The result is false in every case, so callers can report and return in one statement.
bool fail(const QSqlQuery& q, QString* error)
{
    if (error)
        *error = q.lastError().text();
    return false;
}

// A duration read back from a float column, to the whole second (the
// column keeps about seven digits: 30 minutes reads 29:59.997).
double durationOf(const QVariant& v)
{
    return std::round(v.toDouble() * 86400.0) / 86400.0;
}

RaceRow rowOf(const QSqlQuery& q)
{
    RaceRow r;
    int c = 0;
    r.id = q.value(c++).toLongLong();
    r.idObj = q.value(c++).toInt();
    r.begin = dayCountOf(q.value(c++));
    r.end = dayCountOf(q.value(c++));
    r.beginr = dayCountOf(q.value(c++));
    r.endr = dayCountOf(q.value(c++));
    r.length = durationOf(q.value(c++));
    r.length_r = durationOf(q.value(c++));
    r.speed = q.value(c++).toDouble();
    r.speed_sr = q.value(c++).toDouble();
    r.path = q.value(c++).toDouble();
    r.hours = q.value(c++).toDouble();
    r.fuel = q.value(c++).toDouble();
    r.smena = q.value(c++).toInt();
    // Only 1 counts as set; NULL reads as 0 and so as false.
    r.signal = q.value(c++).toInt() == 1;
    r.battery = q.value(c++).toInt() == 1;
    r.moto = durationOf(q.value(c++));
    r.fuel1 = q.value(c++).toDouble();
    r.fuel2 = q.value(c++).toDouble();
    return r;
}

// rowOf() reads these columns by position, so a change of order here must be made there too.
const char kColumns[] =
    "SELECT `id`, `id_obj`, `begin`, `end`, `beginr`, `endr`, `length`, `length_r`, `speed`, `speed_sr`, "
    "`path`, `hours`, `fuel`, `smena`, `signal`, `battery`, `moto`, `fuel1`, `fuel2` FROM races";

}  // namespace

ShiftWindow shiftWindow(double day, const ShiftTime& shift)
{
    const double d = std::trunc(day);
    ShiftWindow w{d + shift.start, d + shift.end};
    // A shift from 20:00 to 08:00 on day 45000 starts at 45000.833; its end of 45000.333 becomes
    // 45001.333.
    if (shift.end < shift.start)
        w.end += 1;
    return w;
}

// The id stays 0 here, and insertRace() does not use it.
RaceRow raceRowOf(qint32 idObj, int shiftNumber, const PeriodBounds& window, const WindowFigures& f)
{
    RaceRow r;
    r.idObj = idObj;
    r.begin = window.b1;
    r.end = window.b2;
    r.beginr = f.beginr;
    r.endr = f.endr;
    r.length = f.length;
    r.length_r = f.motion;
    r.speed = f.maxSpeed;
    r.speed_sr = f.meanSpeed;
    r.path = f.path;
    r.hours = f.hours;
    r.fuel = f.fuel();
    r.smena = shiftNumber;
    r.signal = f.signal;
    r.battery = f.battery;
    r.moto = f.moto;
    r.fuel1 = f.fuel1;
    r.fuel2 = f.fuel2;
    return r;
}

bool insertRace(const QSqlDatabase& db, const RaceRow& r, QString* error)
{
    QSqlQuery q(db);
    // The statement names no columns, so the values bound below must follow the table's own order.
    if (!q.prepare(QStringLiteral(
            "insert into races values (0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
        return fail(q, error);
    for (const QVariant& v :
         {QVariant(r.idObj), QVariant(dateTimeValue(r.begin)), QVariant(dateTimeValue(r.end)),
          QVariant(dateTimeValue(r.beginr)), QVariant(dateTimeValue(r.endr)), QVariant(r.length),
          QVariant(r.length_r), QVariant(r.speed), QVariant(r.speed_sr), QVariant(r.path), QVariant(r.hours),
          QVariant(r.fuel), QVariant(r.smena), QVariant(r.signal ? 1 : 0), QVariant(r.battery ? 1 : 0),
          QVariant(r.moto), QVariant(r.fuel1), QVariant(r.fuel2)})
        q.addBindValue(v);
    return q.exec() || fail(q, error);
}

bool readRaces(const QSqlDatabase& db, qint32 idObj, double fromStored, bool withZero, std::vector<RaceRow>& out,
               QString* error)
{
    // Cleared before anything can fail, so the caller is never left with rows of an earlier read.
    out.clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const QString sql = QLatin1String(kColumns) + QStringLiteral(" WHERE `id_obj`=?")
        + (withZero ? QString() : QStringLiteral(" AND `path`>0"))
        + QStringLiteral(" AND `begin`>=? ORDER BY `begin`");
    if (!q.prepare(sql))
        return fail(q, error);
    q.addBindValue(idObj);
    q.addBindValue(dateTimeValue(fromStored));
    if (!q.exec())
        return fail(q, error);
    while (q.next())
        out.push_back(rowOf(q));
    return true;
}

// A failed query and an unknown id both give nothing.
std::optional<RaceRow> readRace(const QSqlDatabase& db, qint64 id)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QLatin1String(kColumns) + QStringLiteral(" WHERE `id`=?")))
        return std::nullopt;
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return rowOf(q);
}

RacesComputation::RacesComputation(RacesRequest request) : r_(std::move(request))
{
    // The number follows the place in the array and replaces whatever the caller set: the third
    // shift is 3 even when the first two are off. It ends up in `smena`.
    for (size_t i = 0; i < r_.shifts.size(); ++i)
        r_.shifts[i].number = int(i) + 1;
}

bool RacesComputation::start(const QSqlDatabase& db, QString* error)
{
    // With both at 0, finished() holds after every early return below, and step() then does
    // nothing.
    days_ = done_ = 0;
    bool any = false;
    for (const ShiftTime& s : r_.shifts)
        any = any || s.on;
    if (!any)
        return false;

    // The first position at or after the day before the start date.
    const WindowRequest& w = r_.window;
    const double d0 = std::trunc(r_.startDate) - 1;
    const PeriodCondition c = periodCondition(w.source, w.idObj, {d0, std::trunc(r_.now) + 3650});
    const bool perObject = perObjectTables(w.source);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(selectionColumns(w.source) + c.fromWhere + QStringLiteral(" AND (`message`=255)")
                   + (perObject ? QStringLiteral(" ORDER BY `mtime` LIMIT 1")
                                : QStringLiteral(" ORDER BY `date`, `time` LIMIT 1"))))
        return fail(q, error);
    c.bind(q);
    if (!q.exec())
        return fail(q, error);
    TrackPoints first;
    // *error stays untouched here, unlike after a failed query, which lets the caller tell the two
    // false results apart.
    if (!q.next())
        return false;
    const std::optional<TrackPoint> p = rowToPoint(q, w.idObj, first);
    if (!p)
        return false;
    // The loop starts on the local day of the position found, so empty days before it get no rows.
    day_ = std::trunc(displayTime(p->t, w.rule));
    const double today = std::trunc(r_.now);
    // A first day after today would make the day count below zero or negative.
    if (day_ > today)
        return false;

    // The rows this run writes again: from the day's first planned window.
    double from = 0;
    bool set = false;
    // The shifts need not be in order of time, so the earliest start is searched: with shift 1 at
    // 20:00 and shift 2 at 08:00 the delete must begin at 08:00, or the old row of shift 2 would
    // remain beside the new one.
    for (const ShiftTime& s : r_.shifts) {
        if (!s.on)
            continue;
        // The same conversion as in step(), so a row written by an earlier run with the same start
        // falls within the `>=` of the delete.
        const double b = storedBound(shiftWindow(day_, s).start, w.rule);
        if (!set || b < from)
            from = b;
        set = true;
    }
    // The delete goes by object and start only, so it also takes rows of shifts that are now off.
    QSqlQuery del(db);
    if (!del.prepare(QStringLiteral("DELETE FROM races WHERE `id_obj`=? AND `begin`>=?")))
        return fail(del, error);
    del.addBindValue(w.idObj);
    del.addBindValue(dateTimeValue(from));
    if (!del.exec())
        return fail(del, error);
    // Both ends count: from day 45000 to today 45002 makes 3 days.
    days_ = int(today - day_) + 1;
    return true;
}

bool RacesComputation::step(const QSqlDatabase& db, QString* error)
{
    // True here means only that no day is left, not that one was written.
    if (finished())
        return true;
    for (const ShiftTime& s : r_.shifts) {
        if (!s.on)
            continue;
        const ShiftWindow local = shiftWindow(day_, s);
        // A copy per shift, so the request keeps its own bounds and only this window's change.
        WindowRequest w = r_.window;
        w.bounds = {storedBound(local.start, w.rule), storedBound(local.end, w.rule)};
        WindowFigures f;
        if (!computeWindow(db, w, f, error))
            return false;
        if (!insertRace(db, raceRowOf(w.idObj, s.number, w.bounds, f), error))
            return false;
    }
    // Reached only when every enabled shift of the day was written. After a failure day_ and done_
    // still point at the same day.
    day_ += 1;
    ++done_;
    return true;
}

}  // namespace corvane
