#include "monitor/points_loader.h"

#include "shell/language.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <unordered_set>

namespace corvane {

namespace {

qint64 momentSeconds(const QSqlQuery& query)
{
    return (query.value(ColDays).toLongLong() - kToDaysOfDayCountZero) * 86400
        + query.value(ColSeconds).toLongLong();
}

TrackPoint completingRecord(const TrackPoint& trigger)
{
    TrackPoint c;
    c.id_obj = trigger.id_obj;
    c.place = 0;
    c.named = 0;
    c.lcontr = 0;
    c.t = trigger.t;
    c.lat = kUnsetCoordinate;
    c.lon = kUnsetCoordinate;
    c.height = 0;
    c.speed = 3;
    c.message = kCodeSensorOff;
    c.trackPointIndex = -1;
    c.satellite = 1;
    c.online = trigger.online;
    c.system = 0;
    c.angle = 0;
    c.starter = 0;
    return c;
}

}  // namespace

TrackPoint rowToPoint(const QSqlQuery& query, qint32 idObj, TrackPoints& into)
{
    TrackPoint p;
    p.id_obj = idObj;
    p.t = double(momentSeconds(query)) / 86400.0;
    p.lat = query.value(ColLat).toDouble();
    p.lon = query.value(ColLon).toDouble();
    p.height = qint32(query.value(ColHeight).toLongLong());
    p.speed = query.value(ColSpeed).toLongLong();
    p.message = quint8(query.value(ColMessage).toLongLong());
    p.satellite = qint32(query.value(ColSatellite).toLongLong());
    into.setContr(p, query.value(ColContr).toString());
    p.named = 0;
    p.lcontr = query.value(ColLcontr).toDouble();
    p.system = quint8(query.value(ColSystem).toLongLong());
    p.angle = qint32(query.value(ColAngle).toLongLong());
    bool ok = false;
    const qint64 starter = query.value(ColStarter).toLongLong(&ok);
    p.starter = ok ? quint8(starter) : 0;
    p.online = quint8(query.value(ColOnline).toLongLong());
    p.sim = quint8(query.value(ColSim).toLongLong());
    p.trackPointIndex = -1;
    return p;
}

QString selectLimitText(qint64 maxSelectMessages, qint64 rowCount)
{
    return restr(447) + QString::number(maxSelectMessages) + restr(448) + QString::number(rowCount)
        + restr(449);
}

void completeSensorOff(TrackPoints& points)
{
    auto& recs = points.records();
    const size_t taken = recs.size();
    bool open = false;
    for (size_t k = taken; k-- > 0;) {
        const TrackPoint r = recs[k];  // copy: push_back may move the records
        if (r.message == kCodeSensorOn) {
            if (open)
                recs.push_back(completingRecord(r));
            open = true;
        } else if (r.message == kCodeSensorOff) {
            open = false;
        } else if (r.message == kCodeIgnitionOff && open) {
            recs.push_back(completingRecord(r));
            open = false;
        }
    }
}

LoadResult load_selection_points(QSqlDatabase& db, const MessageQuery& query, qint64 maxSelectMessages,
                                 std::shared_ptr<PlacePool> pool)
{
    LoadResult result;
    result.points = TrackPoints(std::move(pool));

    MessageQuery q = query;
    q.limit = maxSelectMessages > 0 ? maxSelectMessages + 1 : 0;

    QSqlQuery sql(db);
    sql.setForwardOnly(true);
    if (!sql.exec(selectionSql(q))) {
        result.error = sql.lastError().text();
        return result;
    }
    const int n = sql.size();
    if (maxSelectMessages > 0 && n > maxSelectMessages) {
        sql.finish();
        result.refused = true;
        QSqlQuery count(db);
        MessageQuery cq = q;
        cq.limit = 0;
        result.rowCount = n;
        if (count.exec(selectionCountSql(cq)) && count.next())
            result.rowCount = count.value(0).toLongLong();
        return result;
    }
    result.rowCount = n > 0 ? n : 0;

    const qint64 lo = lowerEdgeSeconds(q.t1);
    const qint64 hi = upperEdgeSeconds(q.t2);
    TrackPoints& points = result.points;
    if (n > 0)
        points.reserve(n);
    std::unordered_set<qint64> seen;
    seen.reserve(size_t(n > 0 ? n : 16));
    qint64 rows = 0;
    while (sql.next()) {
        ++rows;
        const qint64 sec = momentSeconds(sql);
        if (sec < lo || sec > hi)
            continue;
        const qint64 code = sql.value(ColMessage).toLongLong();
        if (!seen.insert(sec * 512 + (code & 511)).second)
            continue;
        TrackPoint p = rowToPoint(sql, q.idObj, points);
        if (p.system == 0 || p.system == 2)
            result.usedGps = true;
        if (p.system == 1 || p.system == 2)
            result.usedGlonass = true;
        points.push_back(p);
    }
    if (n < 0) {
        result.rowCount = rows;
        if (maxSelectMessages > 0 && rows > maxSelectMessages) {
            QSqlQuery count(db);
            MessageQuery cq = q;
            cq.limit = 0;
            if (count.exec(selectionCountSql(cq)) && count.next())
                result.rowCount = count.value(0).toLongLong();
            result.refused = true;
            points.clear();
            return result;
        }
    }
    completeSensorOff(points);
    return result;
}

}  // namespace corvane
