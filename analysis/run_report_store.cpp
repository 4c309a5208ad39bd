/*
 * Reads completed runs from the database, deletes them, and gathers what evaluateRun needs for one
 * run. selectRaces and run share one column list and one row reader. load works in a fixed order:
 * the points must be read before the acknowledgements, whose numbers follow from the kept points,
 * and the run's local times are turned into stored time before the messages are selected. A failed
 * query leaves its text in error_, and load carries on with what it could read.
 */
#include "analysis/run_report_store.h"

#include "data/bound_statement.h"
#include "data/sql_names.h"
#include "shell/daycount.h"
#include "shell/local_time.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace corvane {
namespace {

// Used for writing and for parsing, so the DATE_FORMAT patterns in the queries must produce
// exactly this shape. Fractions of a second are dropped.
const QString kDateTime = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString dateTimeValue(double t)
{
    return fromDayCount(t).toString(kDateTime);
}

// Null or unparsable text gives 0, which stands for "no time" in the evaluation.
double readDateTime(const QVariant& v)
{
    if (v.isNull())
        return 0;
    const QDateTime dt = QDateTime::fromString(v.toString(), kDateTime);
    return dt.isValid() ? toDayCount(dt) : 0;
}

// readRun picks these columns by position, so a change of order here needs the same change there.
const char* kRunColumns = "id, id_obj, name_obj, DATE_FORMAT(start_time, '%Y-%m-%d %H:%i:%s'), "
                          "DATE_FORMAT(stop_time, '%Y-%m-%d %H:%i:%s'), user_start, user_stop, id_schedule, "
                          "name_schedule";

CompletedRun readRun(const QSqlQuery& q)
{
    CompletedRun r;
    r.id = q.value(0).toLongLong();
    r.idObj = q.value(1).toInt();
    r.nameObj = q.value(2).toString();
    r.start = readDateTime(q.value(3));
    r.stop = readDateTime(q.value(4));
    r.userStart = q.value(5).toString();
    r.userStop = q.value(6).toString();
    r.idSchedule = q.value(7).toLongLong();
    r.nameSchedule = q.value(8).toString();
    return r;
}

}  // namespace

// Selects inactive runs lying strictly inside the filter's period. A failed query also returns an
// empty list, so error_ is what tells it from a period without runs.
QVector<CompletedRun> RunReportStore::selectRaces(const RunFilter& f)
{
    QVector<CompletedRun> out;
    // arg() replaces only numbered markers, so the %Y and %i of DATE_FORMAT pass through
    // untouched.
    QString sql = QStringLiteral("SELECT %1 FROM schedule_objects WHERE active=FALSE AND start_time>? AND stop_time<?")
                      .arg(QLatin1String(kRunColumns));
    QVariantList values{dateTimeValue(f.from), dateTimeValue(f.to)};
    // An id of 0 means no restriction. Each condition is added together with its value, which
    // keeps the placeholders and the values in the same order.
    if (f.idObj != 0) {
        sql += QStringLiteral(" AND id_obj=?");
        values << f.idObj;
    }
    if (f.idSchedule != 0) {
        sql += QStringLiteral(" AND id_schedule=?");
        values << f.idSchedule;
    }
    // The id comes last in each order so that runs with equal start times keep a stable sequence.
    switch (f.grouping) {
    case RunGrouping::ByObject: sql += QStringLiteral(" ORDER BY name_obj, start_time, id"); break;
    case RunGrouping::BySchedule: sql += QStringLiteral(" ORDER BY name_schedule, start_time, id"); break;
    default: sql += QStringLiteral(" ORDER BY start_time, id"); break;
    }
    QSqlQuery q(db_.database());
    if (const BoundResult r = execBound(q, sql, values); !r.ok) {
        error_ = r.error;
        return out;
    }
    while (q.next())
        out << readRun(q);
    return out;
}

// Returns the number of rows removed, which is lower than the number of ids when some are gone or
// still active. The first failure ends the loop with -1; rows deleted before it are not restored
// here.
int RunReportStore::deleteRuns(const QVector<qint64>& ids)
{
    int deleted = 0;
    QSqlQuery q(db_.database());
    q.prepare(QStringLiteral("DELETE FROM schedule_objects WHERE id=? AND active=FALSE"));
    for (qint64 id : ids) {
        q.bindValue(0, id);
        if (!q.exec()) {
            error_ = q.lastError().text();
            return -1;
        }
        deleted += q.numRowsAffected();
    }
    return deleted;
}

// Gives no value both when the query fails and when the id does not exist; only a failure sets
// error_. Unlike selectRaces it does not ask for an inactive run.
std::optional<CompletedRun> RunReportStore::run(qint64 id)
{
    QSqlQuery q(db_.database());
    const QString sql = QStringLiteral("SELECT %1 FROM schedule_objects WHERE id=?").arg(QLatin1String(kRunColumns));
    if (const BoundResult r = execBound(q, sql, {id}); !r.ok) {
        error_ = r.error;
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return readRun(q);
}

RunEvaluationInput RunReportStore::load(const CompletedRun& run, const RunReadSettings& s, QStringList* problems)
{
    // error_ keeps only the latest failure, while problems collects one line for each.
    auto problem = [&](const QString& what, const QSqlQuery& q) {
        error_ = userErrorText(q.lastError());
        if (problems)
            problems->append(what + QStringLiteral(": ") + error_);
    };
    RunEvaluationInput in;
    in.run = run;
    in.radiusMetres = s.radiusMetres;
    in.minStopSeconds = s.minStopSeconds;
    QSqlDatabase db = db_.database();

    QSqlQuery q(db);
    // Adding 0e0 makes the server return a floating-point value instead of a decimal.
    q.prepare(QStringLiteral("SELECT gos_number, charge_fuel+0e0 FROM gps_objects WHERE id_obj=? LIMIT 1"));
    q.bindValue(0, run.idObj);
    if (!q.exec())
        problem(QStringLiteral("Объект %1 не прочитан").arg(run.idObj), q);
    else if (q.next()) {
        in.objectFound = true;
        in.gosNumber = q.value(0).toString();
        in.chargeFuel = q.value(1).toDouble();
    }

    q.prepare(QStringLiteral("SELECT interval1, interval2, plan_fuel FROM schedule WHERE id=?"));
    q.bindValue(0, run.idSchedule);
    // When the read fails or finds no row, the intervals and the planned fuel keep the defaults of
    // RunEvaluationInput.
    if (!q.exec())
        problem(QStringLiteral("Расписание %1 не прочитано").arg(run.idSchedule), q);
    else if (q.next()) {
        in.scheduleFound = true;
        in.interval1 = q.value(0).toInt();
        in.interval2 = q.value(1).toInt();
        in.planFuel = q.value(2).toLongLong();
    }

    // The points in the order the database keeps them (by id), read as the
    // schedule panel reads them.
    ScheduleStore schedules(db_);
    in.points = schedules.points(run.idSchedule);
    if (!schedules.lastError().isEmpty()) {
        error_ = schedules.lastError();
        if (problems)
            problems->append(QStringLiteral("Точки расписания %1 не прочитаны").arg(run.idSchedule)
                             + QStringLiteral(": ") + error_);
    }

    // The same start, stop and points go to keptPoints in evaluateRun, so number n means the same
    // point in both places.
    const int kept = int(keptPoints(run.start, run.stop, in.points).size());
    // The id_schedule column is matched with the run's id, not with idSchedule, and id_point with
    // the kept number counted from 0. The highest id is the newest acknowledgement.
    q.prepare(QStringLiteral("SELECT DATE_FORMAT(time_kvit, '%Y-%m-%d %H:%i:%s'), user_kvit, status, comment "
                             "FROM schedule_kvit WHERE id_schedule=? AND id_point=? ORDER BY id DESC LIMIT 1"));
    for (int n = 0; n < kept; ++n) {
        q.bindValue(0, run.id);
        q.bindValue(1, n);
        if (!q.exec()) {
            problem(QStringLiteral("Квитирование точки %1 не прочитано").arg(n), q);
            // One unreadable acknowledgement does not keep the others from being read.
            continue;
        }
        if (q.next())
            in.acks.insert(n, RunAck{readDateTime(q.value(0)), q.value(1).toString(), q.value(2).toInt(),
                                     q.value(3).toString()});
    }

    // The window in stored time.
    const double a = localToStored(run.start, s.tzOffset, s.seasonalTime);
    const double b = localToStored(run.stop, s.tzOffset, s.seasonalTime);
    const QDateTime ad = fromDayCount(a);
    const QDateTime bd = fromDayCount(b);
    auto readMessages = [&](int message, QVector<RunPosition>& out) {
        QSqlQuery m(db);
        if (s.perObjectTables) {
            // The table name goes in as text because a placeholder can stand only for a value.
            m.prepare(QStringLiteral("SELECT id, DATE_FORMAT(mtime, '%Y-%m-%d %H:%i:%s'), lon+0e0, lat+0e0, speed, "
                                     "starter FROM %1 WHERE message=? AND mtime>? AND mtime<? ORDER BY mtime, id")
                          .arg(perObjectTable(run.idObj)));
            m.addBindValue(message);
            m.addBindValue(ad.toString(kDateTime));
            m.addBindValue(bd.toString(kDateTime));
        } else {
            // Date and time are separate columns, so each end compares the date first and the time
            // only on that same date. From 22:00 on one day to 02:00 on the next, this takes the
            // first day after 22:00 and the second before 02:00. Each date is therefore bound
            // twice.
            m.prepare(QStringLiteral(
                "SELECT id, CONCAT(date, ' ', time), lon+0e0, lat+0e0, speed, starter FROM gps_coords "
                "WHERE id_obj=? AND message=? AND (date>? OR (date=? AND time>?)) AND (date<? OR (date=? AND time<?)) "
                "ORDER BY date, time, id"));
            m.addBindValue(run.idObj);
            m.addBindValue(message);
            m.addBindValue(ad.date().toString(Qt::ISODate));
            m.addBindValue(ad.date().toString(Qt::ISODate));
            m.addBindValue(ad.time().toString(QStringLiteral("HH:mm:ss")));
            m.addBindValue(bd.date().toString(Qt::ISODate));
            m.addBindValue(bd.date().toString(Qt::ISODate));
            m.addBindValue(bd.time().toString(QStringLiteral("HH:mm:ss")));
        }
        if (!m.exec()) {
            problem(QStringLiteral("Сообщения объекта %1 не прочитаны").arg(run.idObj), m);
            return;
        }
        while (m.next()) {
            const double stored = readDateTime(m.value(1));
            // A row without a readable time is skipped, since judge takes 0 for "nothing noted
            // yet".
            if (stored == 0)
                continue;
            RunPosition p;
            p.id = m.value(0).toLongLong();
            p.time = storedToLocal(stored, s.tzOffset, s.seasonalTime);
            p.lon = m.value(2).toDouble();
            p.lat = m.value(3).toDouble();
            p.speed = m.value(4).toLongLong();
            p.starter = m.value(5).toInt();
            out << p;
        }
    };
    // Both lists come out in time order, which judge and the fuel readings in evaluateRun rely on.
    readMessages(255, in.positions);
    readMessages(4, in.fuel);
    return in;
}

}  // namespace corvane
