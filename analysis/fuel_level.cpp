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

constexpr quint8 kPerObjectTablesSource = 6;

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

FuelGaugeReading fuelGaugeReading(const obj& o, const std::vector<FuelMessage>& messages, double begin,
                                  double end, TankChoice tank, double trackLengthKm, double idleDays)
{
    FuelGaugeReading r;
    r.maximum = o.capacity1;
    if (o.two_tanks) {
        if (tank == TankChoice::Tank2)
            r.maximum = o.capacity2;
        else if (tank == TankChoice::Both)
            r.maximum = o.capacity1 + o.capacity2;
    }

    double latest = -std::numeric_limits<double>::infinity();
    qint64 sum = 0;
    QSet<std::pair<double, qint64>> counted;
    for (const FuelMessage& m : messages) {
        if (m.time < begin || m.time > end)
            continue;
        if (m.message == 5) {
            const std::pair<double, qint64> key{m.time, m.speed};
            if (!counted.contains(key)) {
                counted.insert(key);
                sum += m.speed;
            }
        } else if (m.message == 4 && m.time > latest) {
            r.level = fuelLitres(m.speed, tank1Of(o));
            latest = m.time;
        } else if (m.message == 6 && m.time > latest) {
            const qint64 high = m.speed / 65536;
            const qint64 low = m.speed - high * 65536;
            r.level = fuelLitres(low, tank1Of(o));
            if (m.satellite & 0x20) {
                const qint32 second = fuelLitres(high, tank2Of(o));
                if (tank == TankChoice::Tank2)
                    r.level = second;
                else if (tank == TankChoice::Both)
                    r.level += second;
            }
            latest = m.time;
        }
    }
    r.consumption = double(sum) * 0.1 * o.drt_coef;
    QString figure;
    if (r.consumption != 0) {
        figure = NumText(okr2(1, r.consumption));
    } else {
        const double estimate = o.charge_fuel / 100.0 * trackLengthKm + idleDays * 24.0 * o.idle_fuel;
        figure = NumText(o.charge_fuel) + QLatin1Char('/') + NumText(okr2(1, estimate));
    }
    r.text = restr(455) + QLatin1Char('\n') + figure;
    return r;
}

std::vector<FuelMessage> fuelMessages(QSqlDatabase& db, qint32 idObj, quint8 dataSource, double begin, double end)
{
    std::vector<FuelMessage> out;
    QSqlQuery q(db);
    const bool perObject = dataSource == kPerObjectTablesSource;
    if (perObject) {
        q.prepare(QStringLiteral("SELECT mtime, message, speed, satellite FROM ") + quoteIdentifier(perObjectTable(idObj))
                  + QStringLiteral(" WHERE mtime>=? and mtime<=? and (message=5 or message=4 or message=6) and (speed>0)"));
        q.addBindValue(sqlMoment(begin));
        q.addBindValue(sqlMoment(end));
    } else {
        q.prepare(QStringLiteral("SELECT date, time, message, speed, satellite FROM gps_coords WHERE date>=? and "
                                 "date<=? and id_obj=? and (message=5 or message=4 or message=6) and (speed>0)"));
        q.addBindValue(dec_date(begin));
        q.addBindValue(dec_date(end));
        q.addBindValue(idObj);
    }
    if (!q.exec())
        return out;
    while (q.next()) {
        FuelMessage m;
        int c = 0;
        if (perObject) {
            m.time = toDayCount(q.value(c++).toDateTime());
        } else {
            m.time = dayCountOf(q.value(0), q.value(1));
            c = 2;
        }
        m.message = q.value(c++).toInt();
        m.speed = q.value(c++).toLongLong();
        m.satellite = q.value(c++).toLongLong();
        out.push_back(m);
    }
    return out;
}

FuelGaugeReading refresh_fuel_level(QSqlDatabase& db, const Objects& objects, const FuelGaugeRequest& request)
{
    if (!objects.valid(request.position)) {
        FuelGaugeReading r;
        r.text = restr(455) + QLatin1Char('\n') + QStringLiteral("0/0");
        return r;
    }
    const obj& o = objects.allObjects[std::size_t(request.position)].obj;
    const double begin = localToStored(request.localBegin, request.tzOffset, request.seasonalTime);
    const double end = localToStored(request.localEnd, request.tzOffset, request.seasonalTime);
    return fuelGaugeReading(o, fuelMessages(db, o.id_obj, request.dataSource, begin, end), begin, end,
                            request.tank, request.trackLengthKm, request.idleDays);
}

}  // namespace corvane
