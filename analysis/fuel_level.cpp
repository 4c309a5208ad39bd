/*
 * Turns raw fuel messages into litres and into the gauge reading. A period's rows are read one by
 * one from either table layout and handed to a callback, which collects them or feeds a
 * FuelSummary; the summary keeps a running consumption sum and the latest level message. The gauge
 * reading is then computed from that summary and the object's tank settings without touching the
 * database. Period edges arrive in local time and must be converted to stored time before querying
 * or summing.
 */
#include "analysis/fuel_level.h"

#include "data/fuel_conversion.h"
#include "data/sql_names.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/local_time.h"
#include "shell/numtext.h"

#include <QDate>
#include <QSet>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

#include <cmath>
#include <limits>
#include <utility>

namespace corvane {

namespace {


// The pointer refers into `objects`, so it must not be kept beyond a change of that list. Null
// means that no object has the id.
const obj* objectById(const Objects& objects, qint32 idObj)
{
    const int i = objects.ind_from_id_obj(idObj);
    return i < 0 ? nullptr : &objects.allObjects[std::size_t(i)].obj;
}

// "yyyy-mm-dd hh:mm:ss" of a stored moment.
QString sqlMoment(double t)
{
    int h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(t, h, m, s, ms);
    return dec_date(t) + QStringLiteral(" %1:%2:%3")
                             .arg(h, 2, 10, QLatin1Char('0'))
                             .arg(m, 2, 10, QLatin1Char('0'))
                             .arg(s, 2, 10, QLatin1Char('0'));
}

// Day count with the time as a fraction: 06:00 adds 21600000 / 86400000 = 0.25. An invalid date
// counts as 0 and an invalid time as midnight.
double dayCountOf(const QVariant& date, const QVariant& time)
{
    const QDate d = date.toDate();
    const QTime t = time.toTime();
    double v = d.isValid() ? EncodeDate(d.year(), d.month(), d.day()) : 0.0;
    if (t.isValid())
        v += t.msecsSinceStartOfDay() / 86400000.0;
    return v;
}

}  // namespace

qint32 calc_fuel(const Objects& objects, qint64 raw, qint32 idObj)
{
    const obj* o = objectById(objects, idObj);
    return o ? fuelLitres(raw, tank1Of(*o)) : 0;
}

qint32 calc_fuel2(const Objects& objects, qint64 raw, qint32 idObj)
{
    const obj* o = objectById(objects, idObj);
    return o ? fuelLitres(raw, tank2Of(*o)) : 0;
}

void FuelSummary::add(const FuelMessage& m)
{
    // This check is needed even after the query, because the shared table is selected by whole
    // days and returns rows outside the exact times.
    if (m.time < begin_ || m.time > end_)
        return;
    if (m.message == 5) {
        // Time and value together identify a reading: 30 stored twice for one moment counts as 30,
        // while 30 and 31 at the same moment count as 61.
        const std::pair<double, qint64> key{m.time, m.speed};
        if (!counted_.contains(key)) {
            counted_.insert(key);
            sum_ += m.speed;
        }
    } else if ((m.message == 4 || m.message == 6) && (!hasLevel_ || m.time > level_.time)) {
        // The strict comparison keeps the first of several messages with the same time.
        // `hasLevel_` lets the first message in whatever its time is.
        level_ = m;
        hasLevel_ = true;
    }
}

FuelGaugeReading fuelGaugeReading(const obj& o, const FuelSummary& summary, TankChoice tank, double trackLengthKm,
                                  double idleDays)
{
    FuelGaugeReading r;
    r.maximum = o.capacity1;
    // The tank choice affects the scale only for an object with two tanks; otherwise it stays at
    // the first capacity.
    if (o.two_tanks) {
        if (tank == TankChoice::Tank2)
            r.maximum = o.capacity2;
        else if (tank == TankChoice::Both)
            r.maximum = o.capacity1 + o.capacity2;
    }

    if (summary.hasLevel()) {
        const FuelMessage& m = summary.level();
        // Code 4 carries one level, converted with tank 1's settings whichever tank is chosen.
        // Code 6 packs its levels into `speed` and `satellite`, which have to be split first.
        if (m.message == 4) {
            r.level = fuelLitres(m.speed, tank1Of(o));
        } else {
            const TankRaw raw = splitTanks(m.speed, m.satellite);
            r.level = fuelLitres(raw.tank1, tank1Of(o));
            // Without a second value in the message the level stays that of tank 1, also when tank
            // 2 or both are chosen.
            if (raw.hasTank2) {
                const qint32 second = fuelLitres(raw.tank2, tank2Of(o));
                if (tank == TankChoice::Tank2)
                    r.level = second;
                else if (tank == TankChoice::Both)
                    r.level += second;
            }
        }
    }
    // Each count is a tenth of a unit before the object's coefficient: a sum of 125 with
    // coefficient 2 gives 25.
    r.consumption = double(summary.consumptionSum()) * 0.1 * o.drt_coef;
    QString figure;
    if (r.consumption != 0) {
        figure = NumText(okr2(1, r.consumption));
    } else {
        // Without counted consumption the text shows the rate and an estimate. A rate of 10 per
        // 100 km over 250 km gives 25, and half a day idle at 1.5 per hour adds 18, so the
        // estimate is 43. `consumption` itself stays 0.
        const double estimate = o.charge_fuel / 100.0 * trackLengthKm + idleDays * 24.0 * o.idle_fuel;
        figure = NumText(o.charge_fuel) + QLatin1Char('/') + NumText(okr2(1, estimate));
    }
    r.text = restr(455) + QLatin1Char('\n') + figure;
    return r;
}

FuelGaugeReading fuelGaugeReading(const obj& o, const std::vector<FuelMessage>& messages, double begin,
                                  double end, TankChoice tank, double trackLengthKm, double idleDays)
{
    FuelSummary summary(begin, end);
    for (const FuelMessage& m : messages)
        summary.add(m);
    return fuelGaugeReading(o, summary, tank, trackLengthKm, idleDays);
}

namespace {

// Runs the fuel-message query of the period and hands each row to `take`.
template <typename Take>
void readFuelMessages(QSqlDatabase& db, qint32 idObj, DataSource dataSource, double begin, double end, Take take)
{
    QSqlQuery q(db);
    // Rows are visited once in order, so the result need not be buffered for moving backwards.
    q.setForwardOnly(true);
    const bool perObject = perObjectTables(dataSource);
    if (perObject) {
        // A table name cannot be a bound parameter, so it is quoted into the statement; the values
        // are bound.
        q.prepare(QStringLiteral("SELECT mtime, message, speed, satellite FROM ") + quoteIdentifier(perObjectTable(idObj))
                  + QStringLiteral(" WHERE mtime>=? and mtime<=? and (message=5 or message=4 or message=6) and (speed>0)"));
        q.addBindValue(sqlMoment(begin));
        q.addBindValue(sqlMoment(end));
    } else {
        // The shared table keeps date and time in separate columns. The filter is by date alone,
        // so both edge days come back whole.
        q.prepare(QStringLiteral("SELECT date, time, message, speed, satellite FROM gps_coords WHERE date>=? and "
                                 "date<=? and id_obj=? and (message=5 or message=4 or message=6) and (speed>0)"));
        q.addBindValue(dec_date(begin));
        q.addBindValue(dec_date(end));
        q.addBindValue(idObj);
    }
    // On failure `take` is never called, so callers end up with an empty list or summary.
    if (!q.exec())
        return;
    while (q.next()) {
        FuelMessage m;
        int c = 0;
        // The per-object table has one time column and the shared one has two; `c` then points at
        // the first column common to both.
        if (perObject) {
            m.time = toDayCount(q.value(c++).toDateTime());
        } else {
            m.time = dayCountOf(q.value(0), q.value(1));
            c = 2;
        }
        m.message = q.value(c++).toInt();
        m.speed = q.value(c++).toLongLong();
        m.satellite = q.value(c++).toLongLong();
        take(m);
    }
}

}  // namespace

std::vector<FuelMessage> fuelMessages(QSqlDatabase& db, qint32 idObj, DataSource dataSource, double begin, double end)
{
    std::vector<FuelMessage> out;
    readFuelMessages(db, idObj, dataSource, begin, end, [&out](const FuelMessage& m) { out.push_back(m); });
    return out;
}

// Memory grows only with the distinct consumption readings, not with every row of the period.
FuelSummary fuelSummary(QSqlDatabase& db, qint32 idObj, DataSource dataSource, double begin, double end)
{
    FuelSummary summary(begin, end);
    readFuelMessages(db, idObj, dataSource, begin, end, [&summary](const FuelMessage& m) { summary.add(m); });
    return summary;
}

double storedBegin(const FuelGaugeRequest& request)
{
    return localToStored(request.localBegin, request.tzOffset, request.seasonalTime);
}

double storedEnd(const FuelGaugeRequest& request)
{
    return localToStored(request.localEnd, request.tzOffset, request.seasonalTime);
}

FuelGaugeReading refresh_fuel_level(QSqlDatabase& db, const Objects& objects, const FuelGaugeRequest& request)
{
    // With no valid selection the reading is returned before `db` is used, so a connection that is
    // not open will do here.
    if (!objects.valid(request.position)) {
        FuelGaugeReading r;
        r.text = restr(455) + QLatin1Char('\n') + QStringLiteral("0/0");
        return r;
    }
    const obj& o = objects.allObjects[std::size_t(request.position)].obj;
    // Both edges are converted with the request's own offset and seasonal setting, so they compare
    // directly with the times in the tables.
    const double begin = storedBegin(request);
    const double end = storedEnd(request);
    return fuelGaugeReading(o, fuelSummary(db, o.id_obj, request.dataSource, begin, end), request.tank,
                            request.trackLengthKm, request.idleDays);
}

}  // namespace corvane
