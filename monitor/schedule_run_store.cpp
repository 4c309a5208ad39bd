/*
 * Turns rows of schedule_objects and schedule_kvit into runs ready for judging, and writes new
 * runs, closings and acknowledgements back. Loading goes from the open runs to their stops and
 * points through schedules_, then to planned times, whose numbers pick the acknowledgements.
 * acknowledgePoint must be given those same numbers, or the row lands on another point. Moments
 * are day counts in memory and text to the second in SQL, with 0 for no time. Failure texts are
 * kept in error_.
 */
#include "monitor/schedule_run_store.h"

#include "data/bound_statement.h"
#include "monitor/alarm_list.h"
#include "monitor/schedule_run_plan.h"
#include "shell/daycount.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace corvane {
namespace {

// Gives 0 for a NULL or for text not in exactly this form; the queries here format their dates to
// match it.
double readDateTime(const QVariant& v)
{
    const QDateTime dt = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return dt.isValid() ? toDayCount(dt) : 0;
}

}  // namespace

// Values of 0.75 and 0.25 give a run from 18:00 to 06:00 of the next day. Equal values add no day.
// Only the order of the two counts: -0.01 and 0.5 start on the evening before and stop at noon,
// with no day added.
std::pair<double, double> datedRun(const QDate& date, double startValue, double stopValue)
{
    const double day = toDayCount(QDateTime(date, QTime(0, 0), Qt::UTC));
    double stop = day + stopValue;
    if (stopValue < startValue)
        stop += 1;
    return {day + startValue, stop};
}

QString ScheduleRunStore::dateTimeText(double t)
{
    return fromDayCount(t).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<std::pair<double, double>> ScheduleRunStore::previousPosition(bool perObjectTables, qint32 idObj,
                                                                          double stored)
{
    const AlarmPlace place = lastPositionBefore(db_.database(), perObjectTables, idObj, stored);
    if (!place.found())
        return std::nullopt;
    return std::pair{place.lon, place.lat};
}

bool ScheduleRunStore::exec(const QString& sql, const QVariantList& values, qint64* insertId, int* affected)
{
    return execBound(db_.database(), sql, values, &error_, insertId, affected);
}

// Reads out all run rows first, then fills each run with further queries on the same connection.
// If the first query fails, no runs are returned; later failures leave the run in the list with
// what could be read.
QVector<mas_sched> ScheduleRunStore::loadActiveRuns(double* windowStart, QStringList* problems)
{
    QVector<mas_sched> runs;
    if (windowStart)
        *windowStart = 0;
    auto problem = [problems](const QString& line) {
        if (problems)
            problems->append(line);
    };
    QSqlQuery q(db_.database());
    if (!q.exec(QStringLiteral("SELECT id, id_obj, name_obj, DATE_FORMAT(start_time, '%Y-%m-%d %H:%i:%s'), "
                               "id_schedule, name_schedule FROM schedule_objects WHERE active=TRUE ORDER BY id"))) {
        error_ = userErrorText(q.lastError());
        problem(QStringLiteral("Расписания: открытые постановки не прочитаны: ") + error_);
        return runs;
    }
    while (q.next()) {
        mas_sched r;
        r.id_run = q.value(0).toLongLong();
        r.id_obj = q.value(1).toInt();
        r.name_obj = q.value(2).toString();
        r.start_time = readDateTime(q.value(3));
        r.id_schedule = q.value(4).toLongLong();
        r.name_schedule = q.value(5).toString();
        runs.append(r);
    }
    q.finish();

    QSqlQuery ack(db_.database());
    // In schedule_kvit the id_schedule column holds the run's id, not the schedule's, and id_point
    // the number of the planned point.
    ack.prepare(QStringLiteral("SELECT DATE_FORMAT(time_kvit, '%Y-%m-%d %H:%i:%s'), status, comment FROM schedule_kvit "
                               "WHERE id_schedule=? AND id_point=? ORDER BY id DESC LIMIT 1"));
    for (mas_sched& r : runs) {
        for (const ScheduleStop& s : schedules_.stops(r.id_schedule)) {
            sched stop;
            stop.lon = s.lon;
            stop.lat = s.lat;
            stop.name = s.name;
            r.stops.append(stop);
        }
        const QVector<SchedulePoint> points = schedules_.points(r.id_schedule);
        if (const std::optional<ScheduleRow> row = schedules_.schedule(r.id_schedule)) {
            r.interval1 = row->interval1;
            r.interval2 = row->interval2;
            r.group_id = row->idGroup;
            r.group_name = row->groupName;
        } else {
            problem(QStringLiteral("Расписания: у постановки %1 (%2) нет расписания %3")
                        .arg(r.id_run)
                        .arg(r.name_obj)
                        .arg(r.id_schedule));
        }
        if (r.start_time == 0)
            problem(QStringLiteral("Расписания: у постановки %1 (%2) нет времени начала").arg(r.id_run).arg(r.name_obj));
        QVector<double> times;
        for (const SchedulePoint& p : points) {
            if (!p.time.isValid())
                problem(QStringLiteral("Расписания: время точки \"%1\" расписания %2 не прочитано, взята полночь")
                            .arg(p.name)
                            .arg(r.id_schedule));
            // An unreadable time still takes its place as 0, because PlannedTime::source is an
            // index into points; leaving it out would shift later points onto wrong names and
            // positions.
            times.append(p.time.isValid() ? p.time.msecsSinceStartOfDay() / 86400000.0 : 0);
        }
        // Without a start time there is no day to put the points on, so the run keeps its stops
        // but gets no points.
        const QVector<PlannedTime> planned = r.start_time > 0 ? plannedTimes(r.start_time, times) : QVector<PlannedTime>();
        for (int n = 0; n < planned.size(); ++n) {
            // n and source part once a point is skipped. A run started at 10:00 with points at
            // 08:00, 12:00 and 09:00 drops the first; 12:00 becomes number 0 from source 1, and
            // 09:00 of the next day number 1 from source 2. Acknowledgements are looked up by n.
            const SchedulePoint& src = points[planned[n].source];
            sched p;
            p.lon = src.lon;
            p.lat = src.lat;
            p.name = src.name;
            p.planned = planned[n].planned;
            p.race = src.race;
            ack.bindValue(0, r.id_run);
            ack.bindValue(1, n);
            if (!ack.exec() && error_.isEmpty())
                error_ = userErrorText(ack.lastError());
            else if (ack.next())
                applyAcknowledgement(p, readDateTime(ack.value(0)), ack.value(1).toInt(), ack.value(2).toString());
            r.points.append(p);
        }
    }
    // A schedule, point or stop that could not be read leaves its run
    // incomplete: the caller is told (lastError) instead of trusting it.
    if (error_.isEmpty())
        error_ = schedules_.lastError();
    sortByGroup(runs);
    if (windowStart)
        *windowStart = earliestPlanned(runs);
    return runs;
}

// False means that no such run is open or that the query failed; a failure also sets error_.
bool ScheduleRunStore::isOpen(qint32 idObj, qint64 idSchedule)
{
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral("SELECT id FROM schedule_objects WHERE id_obj=? AND active=TRUE AND id_schedule=? LIMIT 1"));
    q.bindValue(0, idObj);
    q.bindValue(1, idSchedule);
    if (!q.exec()) {
        error_ = q.lastError().text();
        return false;
    }
    return q.next();
}

// The block around the check ends its query before the insert uses the connection. The new row has
// no stop time and is active, which is what loadActiveRuns selects.
PutOnResult ScheduleRunStore::putOn(const RunStart& run, double start)
{
    {
        QSqlQuery q(db_.database());
        q.prepare(QStringLiteral("SELECT id FROM schedule_objects WHERE id_obj=? AND active=TRUE AND id_schedule=? LIMIT 1"));
        q.bindValue(0, run.idObj);
        q.bindValue(1, run.idSchedule);
        if (!q.exec()) {
            error_ = q.lastError().text();
            return PutOnResult::Failed;
        }
        if (q.next())
            return PutOnResult::AlreadyOpen;
    }
    if (!exec(QStringLiteral("INSERT INTO schedule_objects (id_obj, name_obj, start_time, user_start, active, "
                             "id_schedule, name_schedule) VALUES (?, ?, ?, ?, TRUE, ?, ?)"),
              {run.idObj, run.objectCaption, dateTimeText(start), run.login, run.idSchedule, run.scheduleName}))
        return PutOnResult::Failed;
    return PutOnResult::Inserted;
}

// Each date is tried on its own: with three dates and the second refused, two runs are written and
// 2 is returned. The rows go in already closed, so no open run is looked for and loadActiveRuns
// does not pick them up.
int ScheduleRunStore::putOnDates(const RunStart& run, const QVector<QDate>& dates, double startValue, double stopValue)
{
    int written = 0;
    QString firstError;
    for (const QDate& d : dates) {
        const auto [start, stop] = datedRun(d, startValue, stopValue);
        if (exec(QStringLiteral("INSERT INTO schedule_objects (id_obj, name_obj, start_time, stop_time, user_start, "
                                "user_stop, active, id_schedule, name_schedule) VALUES (?, ?, ?, ?, ?, ?, FALSE, ?, ?)"),
                 {run.idObj, run.objectCaption, dateTimeText(start), dateTimeText(stop), run.login, run.login,
                  run.idSchedule, run.scheduleName}))
            ++written;
        else if (firstError.isEmpty())
            firstError = error_;
    }
    // Leaves the first refusal as the error, or none when every date was written.
    error_ = firstError;
    return written;
}

bool ScheduleRunStore::takeOff(qint64 idRun, double stop, const QString& login)
{
    int affected = 0;
    if (!exec(QStringLiteral("UPDATE schedule_objects SET stop_time=?, active=FALSE, user_stop=? "
                             "WHERE id=? AND active=TRUE LIMIT 1"),
              {dateTimeText(stop), login, idRun}, nullptr, &affected))
        return false;
    // The active=TRUE condition makes the row count the test: a run closed earlier, or an unknown
    // id, matches no row, and the stop time already stored stays.
    if (affected <= 0) {
        error_ = QStringLiteral("постановка %1 уже снята").arg(idRun);
        return false;
    }
    return true;
}

// Adds a row instead of changing an earlier one, so a point can be acknowledged again and the
// newest row counts at the next load.
bool ScheduleRunStore::acknowledgePoint(qint64 idRun, int number, double when, const QString& login, int status,
                                        const QString& comment)
{
    {
        QSqlQuery q(db_.database());
        q.prepare(QStringLiteral("SELECT id FROM schedule_objects WHERE id=? AND active=TRUE"));
        q.bindValue(0, idRun);
        if (!q.exec()) {
            error_ = q.lastError().text();
            return false;
        }
        if (!q.next()) {
            error_ = QStringLiteral("постановка %1 уже снята").arg(idRun);
            return false;
        }
    }
    return exec(QStringLiteral("INSERT INTO schedule_kvit (id_schedule, id_point, time_kvit, user_kvit, status, comment) "
                               "VALUES (?, ?, ?, ?, ?, ?)"),
                {idRun, number, dateTimeText(when), login, status, comment});
}

}  // namespace corvane
