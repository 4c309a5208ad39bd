/*
 * Turns a completed run and the data read for it into figures, then into the texts of labels,
 * header lines and report rows. evaluateRun keeps the planned points that fall inside the run,
 * lays the acknowledgements over them and lets judge set statuses from the positions. The first
 * and last times that judge notes then bound mileage, stops and fuel, so judging has to come
 * before them. Trips, departure and arrival come last, from the final statuses. Moments and the
 * durations computed here are in days, while the limits they are compared with are in seconds.
 */
#include "analysis/run_evaluation.h"

#include "shell/daycount.h"
#include "shell/durations.h"
#include "shell/geo_math.h"
#include "shell/language.h"
#include "shell/numtext.h"

#include <QDateTime>

#include <cmath>

namespace corvane {
namespace {

QString timeOfDayText(double t)
{
    return fromDayCount(t).time().toString(QStringLiteral("HH:mm:ss"));
}

// Gives the fraction of a day, so 06:00 becomes 0.25. An invalid time becomes 0, which keptPoints
// then drops, because the start of the day is never later than the run's start.
double timeOfDay(const QTime& t)
{
    return t.isValid() ? t.msecsSinceStartOfDay() / 86400000.0 : 0;
}

// Decides which points feed trips, departure and arrival. A point acknowledged as not passed
// counts in neither counting.
bool counts(const sched& p, RunCounting counting)
{
    switch (p.status) {
    case SchedOnTime:
    case SchedEarly:
    case SchedLate:
        return true;
    case SchedAckedPassed:
        return counting == RunCounting::SingleRun;
    default:
        return false;
    }
}

// The statuses by the positions, in time order. Returns the times of the
// first and the last position that set a status (0 without one).
std::pair<double, double> judge(mas_sched& run, const QVector<RunPosition>& positions, double radiusMetres)
{
    double first = 0;
    double last = 0;
    for (const RunPosition& pos : positions) {
        for (sched& p : run.points) {
            // A position exactly on the radius still counts as inside. The factor 1000 brings the
            // distance to metres.
            if (!(radiusMetres > 1000 * length_coords(p.lon, p.lat, pos.lon, pos.lat)))
                continue;
            // Positive when the position comes before the planned time, negative when it comes
            // after.
            const double d = p.planned - pos.time;
            const qint64 s = timetosec(std::fabs(d));
            bool noted = false;
            // A position within interval1 overrides whatever status the point had, an
            // acknowledgement included. Each further one moves the actual time on, so the last
            // on-time position wins.
            if (s < run.interval1) {
                p.status = SchedOnTime;
                p.actual = pos.time;
                noted = true;
            }
            // Only a point still unjudged or missed can become early or late, so the first such
            // position stands until an on-time one replaces it. With intervals of 60 and 600
            // seconds, a position 300 seconds before the plan gives SchedEarly; one 30 seconds
            // after it then gives SchedOnTime, and a third at 300 seconds after changes nothing.
            if ((p.status == SchedNotJudged || p.status == SchedMissed) && s < run.interval2) {
                if (d > 0)
                    p.status = SchedEarly;
                else if (d < 0)
                    p.status = SchedLate;
                p.actual = pos.time;
                noted = noted || d != 0;
            }
            // Missed is provisional: a later position closer to the planned time can still lift
            // it. It is not noted, so it does not widen the span used for mileage and fuel.
            if (s > run.interval2 && p.status == SchedNotJudged)
                p.status = SchedMissed;
            if (noted) {
                // Zero stands for "none yet", so position times must not be 0. The last time is
                // simply overwritten, which relies on the positions coming in time order.
                if (first == 0)
                    first = pos.time;
                last = pos.time;
            }
        }
    }
    return {first, last};
}

}  // namespace

QString runDateTimeText(double t)
{
    const QDateTime dt = fromDayCount(t);
    QString text = dt.date().toString(QStringLiteral("dd-MM-yyyy"));
    if (dt.time() != QTime(0, 0))
        text += u' ' + dt.time().toString(QStringLiteral("HH:mm:ss"));
    return text;
}

QVector<KeptPoint> keptPoints(double start, double stop, const QVector<SchedulePoint>& points, int* plannedTrips)
{
    QVector<KeptPoint> out;
    // Every point is placed on the day the run starts. For a run from 45000.9 to 45001.2, a point
    // at 02:00 becomes 45000.083, lies before the start and is dropped.
    const double day = std::floor(start);
    int trips = 0;
    for (int i = 0; i < points.size(); ++i) {
        // Counted before the window test, so points outside the run add to the planned trips too.
        if (points[i].race)
            ++trips;
        const double planned = day + timeOfDay(points[i].time);
        // The place in this list is the number under which acknowledgements are looked up, here
        // and in RunReportStore::load. A change to this test shifts those numbers in both.
        if (start < planned && planned < stop)
            out.append({i, planned});
    }
    if (plannedTrips)
        *plannedTrips = trips;
    return out;
}

namespace {

// The kept points of the run with their acknowledgements (a single run
// also takes the passed mark and the comment).
QVector<sched> runPoints(const RunEvaluationInput& in, const QVector<KeptPoint>& kept, RunCounting counting)
{
    QVector<sched> points;
    for (int n = 0; n < kept.size(); ++n) {
        const SchedulePoint& src = in.points[kept[n].source];
        sched p;
        p.lon = src.lon;
        p.lat = src.lat;
        p.name = src.name;
        p.planned = kept[n].planned;
        p.race = src.race;
        // Looked up by the kept number n, not by the index in the schedule's points.
        if (const auto ack = in.acks.constFind(n); ack != in.acks.constEnd()) {
            // An acknowledgement starts as not passed and only the single run can raise it to
            // passed. In either counting judge may still replace it with SchedOnTime, but not with
            // early or late.
            p.status = SchedAckedNotPassed;
            p.actual = ack->time;
            p.user = ack->user;
            if (counting == RunCounting::SingleRun) {
                if (ack->status == 1)
                    p.status = SchedAckedPassed;
                p.comment = ack->comment;
            }
        }
        points.append(p);
    }
    return points;
}

// Mileage and unplanned stops over the positions from the first to the
// last judged one (by time, whatever order they were stored in).
void takeMileageAndStops(const RunEvaluationInput& in, double firstNoted, double lastNoted,
                         const QVector<std::pair<double, double>>& layovers, RunEvaluation& e)
{
    QVector<const RunPosition*> span;
    // A zero firstNoted means no position matched a point; the span then stays empty, and mileage
    // and stops stay 0.
    if (firstNoted > 0)
        for (const RunPosition& p : in.positions)
            if (p.time >= firstNoted && p.time <= lastNoted)
                span.append(&p);
    const RunPosition* previous = nullptr;
    // Ends one short of the span because each step also reads the next position; the last one only
    // closes the final leg.
    for (int i = 0; i + 1 < span.size(); ++i) {
        const RunPosition& cur = *span[i];
        // A stop is a pair of neighbouring positions, both with starter 1, whose speed goes from 0
        // to 1. Its length is the time between the two.
        if (previous && previous->starter == 1 && previous->speed == 0 && previous->time > 0 && cur.starter == 1
            && cur.speed == 1) {
            const double g = cur.time - previous->time;
            bool inLayover = false;
            // Only the end of the gap is tested: a stop that ends inside a layover is left out, as
            // onLine subtracts layovers separately.
            for (const auto& [a, b] : layovers)
                inLayover = inLayover || (cur.time >= a && cur.time <= b);
            // The gap is in days. From 10:00 to 10:05 it is about 0.00347, or 300 seconds, which
            // passes a limit of 60 and is added in days.
            if (!inLayover && g * 86400.0 > in.minStopSeconds)
                e.stops += g;
        }
        previous = &cur;
        e.mileageKm += length_coords(cur.lon, cur.lat, span[i + 1]->lon, span[i + 1]->lat);
    }
}

}  // namespace

RunEvaluation evaluateRun(const RunEvaluationInput& in, RunCounting counting)
{
    RunEvaluation e;
    mas_sched& r = e.run;
    r.id_run = in.run.id;
    r.id_obj = in.run.idObj;
    r.name_obj = in.run.nameObj;
    r.id_schedule = in.run.idSchedule;
    r.name_schedule = in.run.nameSchedule;
    r.start_time = in.run.start;
    r.interval1 = in.interval1;
    r.interval2 = in.interval2;

    const QVector<KeptPoint> kept = keptPoints(in.run.start, in.run.stop, in.points, &e.plannedTrips);
    r.points = runPoints(in, kept, counting);

    // Changes the statuses and actual times in r.points, so everything below sees the judged
    // points.
    const auto [firstNoted, lastNoted] = judge(r, in.positions, in.radiusMetres);

    // Layovers: consecutive kept points of the same name.
    QVector<std::pair<double, double>> layovers;
    for (int j = 1; j < r.points.size(); ++j) {
        if (r.points[j].name != r.points[j - 1].name)
            continue;
        // Each neighbouring pair adds its gap: three points of one name at 10:00, 10:10 and 10:25
        // add 10 and 15 minutes, 25 in all.
        e.layovers += std::fabs(r.points[j].planned - r.points[j - 1].planned);
        layovers.append({r.points[j - 1].planned, r.points[j].planned});
    }

    takeMileageAndStops(in, firstNoted, lastNoted, layovers, e);

    // Fuel: the first and the last level reading of the same time span.
    qint64 rawStart = 0;
    qint64 rawEnd = 0;
    bool anyFuel = false;
    if (firstNoted > 0)
        for (const RunPosition& f : in.fuel)
            if (f.time >= firstNoted && f.time <= lastNoted) {
                // The first reading sets the start and every reading moves the end, so a single
                // reading gives both.
                if (!anyFuel)
                    rawStart = f.speed;
                rawEnd = f.speed;
                anyFuel = true;
            }
    // Without readings the raw levels stay 0 and are still converted; without a converter the
    // litres stay 0.
    if (in.litres) {
        e.fuelStart = in.litres->litres(rawStart, in.run.idObj);
        e.fuelEnd = in.litres->litres(rawEnd, in.run.idObj);
    }

    // Trips, departure and arrival from the points that count.
    for (int j = 0; j < r.points.size(); ++j) {
        const sched& p = r.points[j];
        if (!counts(p, counting))
            continue;
        // The race mark of the first kept point adds no actual trip, though plannedTrips includes
        // it.
        if (j > 0 && p.race)
            ++e.actualTrips;
        // Departure is the actual time of the first point that counts and arrival that of the
        // last, in point order.
        if (e.departure == 0)
            e.departure = p.actual;
        e.arrival = p.actual;
    }
    // With departure 08:00, arrival 17:00, one hour of layovers and half an hour of stops, this
    // gives 7.5 hours. onDuty uses the run's own start and stop instead and leaves stops in.
    e.onLine = e.arrival - e.departure - e.layovers - e.stops;
    e.onDuty = in.run.stop - in.run.start - e.layovers;
    return e;
}

// Holds twelve values in the order of runLabelCaptions; runLabels overwrites them by index, so the
// two lists must change together.
QStringList resetRunLabels()
{
    const QString zeroTime = QStringLiteral("00:00:00");
    return {QStringLiteral("---"), QStringLiteral("---"), QStringLiteral("0"), zeroTime, zeroTime, zeroTime,
            QStringLiteral("0 / 0"), QStringLiteral("0"), zeroTime, QStringLiteral("0"), QStringLiteral("0"),
            QStringLiteral("0")};
}

QStringList runLabelCaptions()
{
    return {QStringLiteral("Гос.номер авто:"),
            QStringLiteral("Маршрут:"),
            QStringLiteral("Пробег (км):"),
            QStringLiteral("Время выезда:"),
            QStringLiteral("Время заезда:"),
            QStringLiteral("Время на линии:"),
            QStringLiteral("Кол-во рейсов (план/факт):"),
            QStringLiteral("Расход топлива факт.(л):"),
            QStringLiteral("Время в наряде:"),
            QStringLiteral("Топливо на начало смены (л):"),
            QStringLiteral("Топливо на конец смены (л):"),
            QStringLiteral("Расход топлива план.(л):")};
}

QStringList runLabels(const RunEvaluationInput& in, const RunEvaluation& e)
{
    QStringList l = resetRunLabels();
    l[0] = in.gosNumber;
    l[1] = in.run.nameSchedule;
    l[2] = NumText(okr2(2, e.mileageKm));
    // Without a departure or arrival the 00:00:00 from resetRunLabels stays.
    if (e.departure > 0)
        l[3] = runDateTimeText(e.departure);
    if (e.arrival > 0)
        l[4] = runDateTimeText(e.arrival);
    l[5] = SecToLen(e.onLine);
    l[6] = QString::number(e.plannedTrips) + QStringLiteral(" / ") + QString::number(e.actualTrips);
    // Worked out from mileage and the rate per 100 km, not from the level readings: a rate of 12
    // over 150 km gives 18.
    l[7] = NumText(okr2(2, in.chargeFuel / 100 * e.mileageKm));
    l[8] = SecToLen(e.onDuty);
    l[9] = QString::number(e.fuelStart);
    l[10] = QString::number(e.fuelEnd);
    l[11] = QString::number(in.planFuel);
    return l;
}

QStringList runHeaderLines(const QStringList& labels)
{
    const QStringList captions = runLabelCaptions();
    QStringList out;
    // These are label numbers counted from 1, hence n - 1. value() gives an empty text if a list
    // is too short.
    for (int n : {1, 2, 3, 7, 4, 5, 6, 9, 12, 8, 10, 11})
        out << captions.value(n - 1) + u' ' + labels.value(n - 1);
    out << QString();
    return out;
}

QList<QStringList> runPointRows(const RunEvaluation& e)
{
    QList<QStringList> rows;
    for (const sched& p : e.run.points) {
        QString passed;
        QString remark;
        switch (p.status) {
        case SchedOnTime:
        case SchedEarly:
        case SchedLate:
        case SchedAckedNotPassed:
        case SchedAckedPassed: {
            passed = timeOfDayText(p.actual);
            // On-time points show their deviation as well; only an exact match leaves the remark
            // empty.
            const double x = p.actual - p.planned;
            if (x > 0)
                remark = restr(638) + SecToLen(std::fabs(x));
            else if (x < 0)
                remark = restr(639) + SecToLen(std::fabs(x));
            // Replaces the deviation with the user and comment. A point that judge turned to
            // SchedOnTime shows as an ordinary row, without its acknowledgement.
            if (p.status == SchedAckedNotPassed || p.status == SchedAckedPassed) {
                passed = QStringLiteral("! ") + passed;
                remark = p.user + QStringLiteral(": ") + p.comment;
            }
            break;
        }
        // Reached by points that were missed or never judged.
        default:
            passed = QStringLiteral("---");
            remark = restr(640);
        }
        rows.append({p.name, timeOfDayText(p.planned), passed, remark});
    }
    return rows;
}

QStringList checkedRunsTitle()
{
    return {QStringLiteral("№"), restr(27), restr(28), restr(29), restr(30), restr(31),
            restr(32), restr(33), restr(34), restr(35), restr(36)};
}

// The cells must keep the order and number of the columns in checkedRunsTitle.
QStringList checkedRunRow(int number, const RunEvaluationInput& in, const RunEvaluation& e)
{
    const QString zero = QStringLiteral("00:00:00");
    return {QString::number(number),
            in.gosNumber,
            in.run.nameSchedule,
            e.departure > 0 ? runDateTimeText(e.departure) : zero,
            e.arrival > 0 ? runDateTimeText(e.arrival) : zero,
            NumText(okr2(2, e.mileageKm)),
            QString::number(e.plannedTrips) + u'/' + QString::number(e.actualTrips),
            SecToLen2(e.onDuty),
            SecToLen2(e.onLine),
            QString::number(in.planFuel) + u'/' + NumText(okr2(2, in.chargeFuel / 100 * e.mileageKm)),
            QString::number(e.fuelStart) + u'/' + QString::number(e.fuelEnd)};
}

}  // namespace corvane
