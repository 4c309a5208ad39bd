#include "monitor/selection_run.h"

#include "monitor/point_order.h"
#include "monitor/points_loader.h"
#include "shell/local_time.h"
#include "shell/numtext.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace corvane {

double idleDaysOf(const TrackPoints& positions)
{
    const auto& r = positions.records();
    double sum = 0;
    for (size_t i = 1; i < r.size(); ++i) {
        const TrackPoint& a = r[i - 1];
        const TrackPoint& b = r[i];
        if (a.starter == 0 && b.starter == 0 && (a.speed == 0 || b.speed == 0))
            sum += std::fabs(a.t - b.t);
    }
    return sum;
}

SelectionGauges selectionGauges(const TrackPoints& points, bool extendedPositions, bool speedInKmh)
{
    SelectionGauges g;
    const double factor = speedInKmh ? 1.852 : 1.0;
    for (const TrackPoint& p : points.records()) {
        if (!p.isPositionLike(extendedPositions))
            continue;
        g.speed = int(Round(double(p.speed) * factor));
        g.ignition = p.starter;
        g.height = p.height;
        g.satellites = p.satellite;
        break;
    }
    return g;
}

TrackPoints lastPositionBefore(QSqlDatabase& db, DataSource dataSource, qint32 idObj, double t1,
                               std::shared_ptr<PlacePool> pool)
{
    TrackPoints out(std::move(pool));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (q.exec(lastPositionSql(dataSource, idObj, t1)) && q.next()) {
        if (const std::optional<TrackPoint> p = rowToPoint(q, idObj, out))
            out.push_back(*p);
    }
    return out;
}

namespace {

// Appends `from` to `to`, growing `to` by what it needs only (a growing
// vector would take twice the room of the list for a few records more).
void appendInRoom(TrackPoints& to, const TrackPoints& from)
{
    to.records().reserve(to.records().size() + from.records().size());
    to.appendAll(from);
}

}  // namespace

SelectionOutcome runSelection(QSqlDatabase& db, const SelectionRequest& req)
{
    SelectionOutcome o;
    o.request = req;

    MessageQuery q;
    q.dataSource = req.dataSource;
    q.idObj = req.idObj;
    q.t1 = req.t1;
    q.t2 = req.t2;

    // Positions.
    q.kind = MessageKind::Positions;
    LoadResult positions = load_selection_points(db, q, req.maxSelectMessages);
    if (positions.refused)
        o.refusedRowCounts.push_back(positions.rowCount);
    if (!positions.error.isEmpty())
        o.errors << positions.error;
    o.idleDays = idleDaysOf(positions.points);
    // The loaded records are needed no more once filtered: the filter
    // works in their list, which becomes the selection's (one copy of the
    // positions, and room left for the stops and other messages).
    filter_in_place(req.t1, req.t2, positions.points, req.filter);
    o.trackPoints = std::move(positions.points);

    // Stops and parkings from the filtered positions.
    if (req.stops) {
        const double l1 = storedToLocal(req.t1, req.tzOffset, req.seasonalTime, req.nowLocal);
        const double l2 = storedToLocal(req.t2, req.tzOffset, req.seasonalTime, req.nowLocal);
        StopsOutcome st = req.stops->detect(o.trackPoints, l1, l2);
        appendInRoom(o.trackPoints, st.points);
        o.pointMarks = std::move(st.parkings);
        o.stopMarks = std::move(st.stops);
    }

    o.gauges = selectionGauges(o.trackPoints, req.extendedPositions, req.speedInKmh);
    o.gauges.periodUsedGps = positions.usedGps;
    o.gauges.periodUsedGlonass = positions.usedGlonass;

    // The other messages, on the same place pool.
    q.kind = MessageKind::Others;
    LoadResult others = load_selection_points(db, q, req.maxSelectMessages, o.trackPoints.pool());
    if (others.refused)
        o.refusedRowCounts.push_back(others.rowCount);
    if (!others.error.isEmpty())
        o.errors << others.error;
    filter_in_place(req.t1, req.t2, others.points, req.filter);
    appendInRoom(o.trackPoints, others.points);
    others.points = TrackPoints();

    order_points(o.trackPoints);
    // The room the loaded positions took beyond the records kept is given
    // back before the selection is handed over and drawn.
    o.trackPoints.records().shrink_to_fit();

    o.lastBefore = lastPositionBefore(db, req.dataSource, req.idObj, req.t1, o.trackPoints.pool());
    return o;
}

}  // namespace corvane
