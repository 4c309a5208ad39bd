/*
 * Turns the stored messages of one object in one window into its figures. computeWindow loads the
 * rows group by group, and the take functions add their share to one WindowFigures: raw positions
 * give the bounds and idle time, their filtered copy the speeds, motion and path, and the level
 * and counter rows the fuel. Rows are loaded newest first, which the bounds and the level means
 * rely on. The norms come last, since they need the path, the idle time and the counter sum.
 */
#include "analysis/window_figures.h"

#include "data/bound_statement.h"
#include "monitor/message_selection.h"
#include "monitor/points_loader.h"
#include "monitor/selection_run.h"
#include "shell/geo_math.h"
#include "shell/numtext.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace corvane {

namespace {

qint64 ms(double t)
{
    return qint64(std::llround(t * 86400000.0));
}

// The rows of one message group in the window, newest first.
bool loadGroup(const QSqlDatabase& db, const WindowRequest& r, const QString& group, TrackPoints& into, QString* error)
{
    const PeriodCondition c = periodCondition(r.source, r.idObj, r.bounds);
    const bool perObject = perObjectTables(r.source);
    // The group goes into the SQL as it stands, after an AND, so a condition with OR must bring
    // its own brackets. Callers rely on the order: index 0 has to be the newest row.
    const QString sql = selectionColumns(r.source) + c.fromWhere + QStringLiteral(" AND ") + group
        + (perObject ? QStringLiteral(" ORDER BY `mtime` DESC")
                     : QStringLiteral(" ORDER BY `date` DESC, `time` DESC"));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!execBound(q, sql, c.values, error))
        return false;
    while (q.next())
        if (const std::optional<TrackPoint> p = rowToPoint(q, r.idObj, into))
            into.records().push_back(*p);
    return true;
}

// Whether the window holds a row of the group (LIMIT 1).
bool anyRow(const QSqlDatabase& db, const WindowRequest& r, const QString& group, bool& found, QString* error)
{
    const PeriodCondition c = periodCondition(r.source, r.idObj, r.bounds);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!execBound(q, QStringLiteral("SELECT 1") + c.fromWhere + QStringLiteral(" AND ") + group
                          + QStringLiteral(" LIMIT 1"),
                   c.values, error))
        return false;
    found = q.next();
    return true;
}

bool anyOffline(const TrackPoints& points)
{
    for (const TrackPoint& p : points.records())
        if (p.online == 0)
            return true;
    return false;
}

}  // namespace

double durationHours(double days)
{
    // Rounding to milliseconds first keeps a whole second that the day fraction holds as slightly
    // less. 0.0625 days is 5400 s: 0 + 1 + 30 / 60 = 1.5 hours.
    const qint64 seconds = ms(std::fabs(days)) / 1000;
    return double(seconds / 86400) * 24 + double(seconds % 86400 / 3600) + double(seconds % 3600 / 60) / 60.0
        + double(seconds % 60) / 3600.0;
}

std::pair<double, double> levelMeans(const std::vector<double>& levels)
{
    // Below eight levels the first four and the last four would share readings.
    if (levels.size() < 8)
        return {0, 0};
    double first = 0;
    double last = 0;
    for (size_t i = 0; i < 4; ++i) {
        first += levels[i];
        last += levels[levels.size() - 1 - i];
    }
    return {double(Round(first / 4)), double(Round(last / 4))};
}

namespace {

// Idle time and the ignition-on bounds over the raw positions (the
// window's bounds when asked for, or when there are none).
void takePositions(const TrackPoints& raw, const WindowRequest& r, WindowFigures& f)
{
    const double qStart = r.bounds.b1;
    const double qEnd = r.bounds.b2;
    f.signal = f.signal || anyOffline(raw);
    f.positions = raw.size();
    f.idle = idleDaysOf(raw);
    const int n = raw.size();
    // Without positions the window stands as the bounds, but the length, and so the hours, stay 0.
    if (n == 0 || r.boundsFromWindow) {
        f.beginr = qStart;
        f.endr = qEnd;
        f.length = n == 0 ? 0 : std::fabs(qEnd - qStart);
    } else {
        // Both searches stop at a row with starter 0. With starters 1, 0, 0, 1 from newest to
        // oldest, m ends at 1 and o at 2, so the outer rows are left out.
        int m = 0;  // from the newest, stops at the oldest
        while (m < n - 1 && raw[m].starter != 0)
            ++m;
        int o = n - 1;  // from the oldest, stops at the newest
        while (o > 0 && raw[o].starter != 0)
            --o;
        f.beginr = raw[o].t;
        f.endr = raw[m].t;
        f.length = std::fabs(f.endr - f.beginr);
    }
    f.hours = durationHours(f.length);
}

// Speeds, time in motion and the path over the filtered positions.
void takeMotion(const TrackPoints& filtered, WindowFigures& f)
{
    double speedSum = 0;
    int speedCount = 0;
    double motion = 0;
    for (int i = 0; i < filtered.size(); ++i) {
        const TrackPoint& p = filtered[i];
        if (double(p.speed) > f.maxSpeed)
            f.maxSpeed = double(p.speed);
        if (p.speed > 0) {
            speedSum += double(p.speed);
            ++speedCount;
        }
        if (i > 0) {
            const TrackPoint& prev = filtered[i - 1];
            // A stretch counts only when both its ends move. The differences are negative when the
            // rows run newest first, hence the absolute value after the loop.
            if (prev.speed > 0 && p.speed > 0)
                motion += p.t - prev.t;
            f.path += length_coords(prev.lon, prev.lat, p.lon, p.lat);
        }
    }
    f.motion = std::fabs(motion);
    f.meanSpeed = speedCount > 0 ? speedSum / speedCount : 0;
}

// The fuel levels at the window's end and start, from the level rows of
// distinct local moments.
bool takeLevels(const QSqlDatabase& db, const WindowRequest& r, WindowFigures& f, QString* error)
{
    TrackPoints levels;
    if (!loadGroup(db, r, QStringLiteral("(`message`=4 OR `message`=6)"), levels, error))
        return false;
    f.signal = f.signal || anyOffline(levels);
    std::vector<double> accepted;
    qint64 lastLocal = 0;
    const FuelScale tank1(r.tank1), tank2(r.tank2);
    for (const TrackPoint& p : levels.records()) {
        if (!r.bounds.contains(p.t))
            continue;
        const qint64 local = ms(displayTime(p.t, r.rule));
        // Only the last accepted moment is compared: of neighbouring rows with one local moment
        // the first is taken and the rest are skipped.
        if (local == lastLocal)
            continue;
        lastLocal = local;
        // Message 6 packs two tanks into speed and satellite; each is converted on its own scale
        // before the litres are added. Message 4 is read as the first tank alone.
        if (p.message == 6) {
            const TankRaw t = splitTanks(p.speed, p.satellite);
            accepted.push_back(double(tank1.litres(t.tank1)) + (t.hasTank2 ? double(tank2.litres(t.tank2)) : 0.0));
        } else {
            accepted.push_back(double(tank1.litres(p.speed)));
        }
    }
    const auto [end, start] = levelMeans(accepted);
    f.fuel1 = end;
    f.fuel2 = start;
    return true;
}

// The fuel counter: a row repeating the time and value of an earlier one
// counts once.
bool takeCounter(const QSqlDatabase& db, const WindowRequest& r, WindowFigures& f, QString* error)
{
    TrackPoints counter;
    if (!loadGroup(db, r, QStringLiteral("(`message`=5) AND (`speed`>0)"), counter, error))
        return false;
    if (r.flagsAndLevels)
        f.signal = f.signal || anyOffline(counter);
    QSet<QPair<qint64, qint64>> seen;
    for (const TrackPoint& p : counter.records()) {
        if (!r.bounds.contains(p.t))
            continue;
        // The set spans the whole window, so a repeat is found even when other rows lie between.
        // Two rows of value 7 at one moment and one of 9 add up to 16.
        const QPair<qint64, qint64> key(ms(p.t), p.speed);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        f.counterSum += double(p.speed);
    }
    return true;
}

}  // namespace

bool computeWindow(const QSqlDatabase& db, const WindowRequest& r, WindowFigures& out, QString* error)
{
    // Filled apart and copied to out at the end, so a failed query leaves the caller's figures as
    // they were.
    WindowFigures f;
    if (r.flagsAndLevels) {
        if (!anyRow(db, r, QStringLiteral("(`message`=112 OR `message`=114)"), f.battery, error))
            return false;
        TrackPoints ignition;
        if (!loadGroup(db, r, QStringLiteral("(`message`=121 OR `message`=122)"), ignition, error))
            return false;
        f.signal = anyOffline(ignition);
    }

    TrackPoints raw;
    if (!loadGroup(db, r, QStringLiteral("(`message`=255)"), raw, error))
        return false;
    takePositions(raw, r, f);
    const TrackPoints filtered = filtered_mas_gps(r.bounds.b1, r.bounds.b2, raw, r.filter);
    raw.clear();
    takeMotion(filtered, f);

    if (r.flagsAndLevels && !takeLevels(db, r, f, error))
        return false;
    if (!takeCounter(db, r, f, error))
        return false;
    f.fuelWork = f.counterSum * 0.1 * r.fuelCoef;
    // With 250 counted and a coefficient of 0 the litres are 0: the norms then stand in, unless
    // normsWhenNothingCounted is set, which looks at the count alone.
    const bool nothing = r.normsWhenNothingCounted ? f.counterSum == 0 : f.fuelWork == 0;
    if (nothing && f.path > 0) {
        // 50 km at 12 litres per 100 km gives 6 litres. Idle time is in days, so 0.125 days at 1.5
        // litres per hour gives 0.125 * 24 * 1.5 = 4.5.
        f.fuelWork = f.path * r.chargeFuel / 100;
        f.fuelIdle = f.idle * 24 * r.idleFuel;
    }
    f.moto = f.motion + f.idle;
    out = f;
    return true;
}

}  // namespace corvane
