#include "analysis/report1.h"

#include "analysis/fuel_level.h"
#include "analysis/period_rows.h"
#include "analysis/report1_chart.h"
#include "monitor/message_selection.h"
#include "monitor/point_order.h"
#include "monitor/points_loader.h"
#include "monitor/selection_run.h"
#include "shell/daycount.h"
#include "shell/durations.h"
#include "shell/geo_math.h"
#include "shell/language.h"
#include "shell/numtext.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <unordered_set>

namespace corvane {

namespace {

// Kilometres in a nautical mile: a stored speed of one knot is 1.852 km/h.
constexpr double kKmPerNauticalMile = 1.852;

// Positions or the other messages of the period, newest first; "[cam]"
// taken out of the place names.
bool loadPoints(QSqlDatabase& db, const Report1Request& r, const PeriodBounds& b, MessageKind kind,
                TrackPoints& into, QString* error)
{
    MessageQuery q;
    q.dataSource = r.source;
    q.idObj = r.object.id_obj;
    q.t1 = b.b1;
    q.t2 = b.b2;
    q.kind = kind;
    QSqlQuery sql(db);
    sql.setForwardOnly(true);
    if (!sql.exec(selectionSql(q))) {
        if (error)
            *error = sql.lastError().text();
        return false;
    }
    if (sql.size() > 0)
        into.reserve(into.size() + sql.size());
    const QString cam = QStringLiteral("[cam]");
    while (sql.next()) {
        std::optional<TrackPoint> p = rowToPoint(sql, q.idObj, into);
        if (!p || !b.contains(p->t))
            continue;
        const QString& name = into.placeText(*p);
        if (name.contains(cam)) {
            QString cut = name;
            into.setContr(*p, cut.remove(cam));
        }
        into.push_back(*p);
    }
    return true;
}

QString num(double x)
{
    return NumText(okr2(2, x));
}

QString span(double days)
{
    return SecToLen(days) + QStringLiteral(" (") + SecToLen3(days) + QLatin1Char(')');
}

}  // namespace

SpeedUnits speedUnits(bool speedInKmh)
{
    if (speedInKmh)
        return {kKmPerNauticalMile, restr(654), restr(664)};
    return {1.0, restr(653), restr(663)};
}

double spanHours(double days)
{
    int h = 0, m = 0, s = 0, ms = 0;
    const double whole = std::trunc(days);
    DecodeTime(days - whole, h, m, s, ms);
    return whole * 24 + h + m / 60.0 + s / 3600.0;
}

PeriodBounds report1Bounds(const Report1Request& request)
{
    return periodBounds(request.period, request.rule);
}

bool loadReport1Data(QSqlDatabase& db, const Report1Request& r, Report1Data& data, QString* error)
{
    const PeriodBounds b = report1Bounds(r);
    // The level messages, oldest first.
    PeriodRowQuery levels;
    levels.source = r.source;
    levels.idObj = r.object.id_obj;
    levels.bounds = b;
    levels.condition = QStringLiteral("`message`=4 OR `message`=6");
    data.levels.clear();
    if (!readPeriodRows(db, levels, [&](const PeriodRow& row) {
            data.levels.push_back(
                {row.time, displayTime(row.time, r.rule), row.message, row.speed, row.satellite});
            return true;
        }, error))
        return false;

    data.positions = TrackPoints();
    if (!loadPoints(db, r, b, MessageKind::Positions, data.positions, error))
        return false;
    data.others = data.positions.emptyLike();
    if (!loadPoints(db, r, b, MessageKind::Others, data.others, error))
        return false;

    PeriodRowQuery counters = levels;
    counters.condition = QStringLiteral("`message`=5 AND `speed`>0");
    data.counters.clear();
    return readPeriodRows(db, counters, [&](const PeriodRow& row) {
        data.counters.push_back({row.time, row.speed});
        return true;
    }, error);
}

Report1 computeReport1(Report1Data data, const Report1Request& r)
{
    Report1 out;
    Report1Figures& f = out.figures;
    const PeriodBounds b = report1Bounds(r);
    const double t1 = b.b1;
    const double t2 = b.b2;
    out.multiDay = std::trunc(r.period.date1) != std::trunc(r.period.date2);
    const SpeedUnits units = speedUnits(r.speedInKmh);
    const auto local = [&r](double stored) { return displayTime(stored, r.rule); };

    // The fuel-level figures.
    {
        Objects one;
        all_obj a;
        a.obj = r.object;
        one.insert(a);
        f.level = fuelLevelFigures(fuelSamples(data.levels, t1, t2, one, r.object.id_obj), r.selFuelJump1,
                                   r.filter.filter.fuelGapFilter);
    }

    // The positions as loaded: GSM losses, idle time, the ignition-on edges.
    const TrackPoints& P = data.positions;
    const auto& p = P.records();
    const int n = int(p.size());
    double pold = 0, pnew = 0;
    for (const TrackPoint& x : p)
        if (x.online == 0)
            ++f.nGSM;
    f.idle = idleDaysOf(P);
    if (n > 0) {
        int a = 0;
        while (a < n - 1 && p[size_t(a)].starter == 1)
            ++a;
        int bb = n - 1;
        while (bb > 0 && p[size_t(bb)].starter == 1)
            --bb;
        f.trip = std::fabs(p[size_t(a)].t - p[size_t(bb)].t);
        if (n > 1) {
            pnew = local(p[size_t(a)].t);
            pold = local(p[size_t(bb)].t);
        }
    }
    // Fewer than two positions: the period asked for.
    if (n < 2) {
        pold = startMoment(r.period);
        pnew = endMoment(r.period);
    }

    // The filtered positions: movement time and top speed.
    TrackPoints E = filtered_mas_gps(t1, t2, P, r.filter);
    data.positions.clear();
    {
        const TrackPoint* prev = nullptr;
        for (const TrackPoint& x : E.records()) {
            if (prev && prev->speed > 0 && x.speed > 0)
                f.movement += std::fabs(prev->t - x.t);
            f.vmax = std::max(f.vmax, double(x.speed));
            prev = &x;
        }
    }

    // The speed chart and the mileage above the limit.
    Report1Speeds speeds;
    speeds.tzOffset = r.rule.tzOffset;
    speeds.seasonalTime = r.rule.seasonalTime;
    speeds.now = r.rule.now;
    speeds.factor = units.factor;
    speeds.speedLimit = r.speedLimit;
    Report1Chart chart = report1Chart(E, speeds);
    f.overLimitKm = chart.overLimitKm;
    out.chart.axisTitle = restr(655) + units.axis + QLatin1Char(')');

    // Stops and parkings, then the other messages.
    if (!E.empty()) {
        arrayof_stops st;
        refresh_stops_and_parkings(E, st, local(t1), local(t2), r.stops);
        E.appendAll(st.points);
    }
    for (const TrackPoint& x : data.others.records()) {
        if (x.online == 0)
            ++f.nGSM;
        if (x.message == 112 || x.message == 114)
            ++f.nPower;
        if (x.message == 118)
            ++f.nSAT;
    }
    E.appendAll(filtered_mas_gps(t1, t2, data.others, r.filter));
    data.others.clear();
    order_points(E);

    // The header lines.
    const QString period = periodLine(restr(656), pold, pnew);
    out.lines << period << QString();
    const QString object = restr(658) + QString::number(r.object.id_obj) + QStringLiteral(", \"") + r.object.name
        + restr(659) + r.object.gos_number;
    out.lines << object;
    QStringList title{restr(657), period, object};
    if (r.tickedDrivers.size() == 1) {
        out.lines << restr(660) + r.tickedDrivers.front();
        title << out.lines.back();
    } else if (r.tickedDrivers.size() > 1) {
        out.lines << restr(661) + r.tickedDrivers.join(QStringLiteral(", "));
        title << out.lines.back();
    }
    out.lines << QString();

    const auto& e = E.records();
    const int count = int(e.size());
    if (count == 0) {
        out.empty = true;
        return out;
    }
    out.chart.points = std::move(chart.points);
    out.chart.titleLines = title;

    // The engine run time from the ignition events.
    int a2 = 0;
    while (a2 < count - 1 && !(e[size_t(a2)].message == kCodePosition && e[size_t(a2)].starter != 1))
        ++a2;
    int b2 = count - 1;
    while (b2 > 0 && !(e[size_t(b2)].message == kCodePosition && e[size_t(b2)].starter != 1))
        --b2;
    {
        std::vector<const TrackPoint*> ev;
        for (const TrackPoint& x : e)
            if (x.message == kCodeIgnitionOn || x.message == kCodeIgnitionOff)
                ev.push_back(&x);
        for (size_t k = 1; k < ev.size(); ++k)
            if (ev[k - 1]->message == kCodeIgnitionOff && ev[k]->message == kCodeIgnitionOn)
                f.engine += std::fabs(ev[k - 1]->t - ev[k]->t);
        if (!ev.empty()) {
            if (ev.front()->message == kCodeIgnitionOn && e[size_t(a2)].starter == 0)
                f.engine += std::fabs(e[size_t(a2)].t - ev.front()->t);
            if (ev.back()->message == kCodeIgnitionOff && e[size_t(b2)].starter == 0)
                f.engine += std::fabs(ev.back()->t - e[size_t(b2)].t);
        }
    }

    // The mileage over the positions in the list's order.
    {
        const TrackPoint* prev = nullptr;
        for (const TrackPoint& x : e) {
            if (x.message != kCodePosition)
                continue;
            if (prev && (prev->lon != x.lon || prev->lat != x.lat))
                f.mileage += length_coords(prev->lon, prev->lat, x.lon, x.lat);
            prev = &x;
        }
    }

    // The flow counter: a reading repeated with the same time and value
    // counts once.
    {
        struct Key {
            qint64 ms;
            qint64 value;
            bool operator==(const Key& o) const { return ms == o.ms && value == o.value; }
        };
        struct KeyHash {
            size_t operator()(const Key& k) const { return std::hash<qint64>()(k.ms * 1000003 ^ k.value); }
        };
        std::unordered_set<Key, KeyHash> seen;
        seen.reserve(data.counters.size());
        qint64 sum = 0;
        for (const CounterRow& c : data.counters) {
            if (c.stored < t1 || c.stored > t2)
                continue;
            if (seen.insert({std::llround(c.stored * 86400000.0), c.value}).second)
                sum += c.value;
        }
        f.counterRows = qint64(data.counters.size());
        f.counted = double(sum) * 0.1 * r.selFuelCoef;
    }
    if (f.counted == 0 && f.mileage > 0) {
        f.workFuel = r.selChargeFuel / 100.0 * f.mileage;
        f.idleFuel = f.idle * 24 * r.selIdleFuel;
    } else {
        f.workFuel = f.counted;
        f.idleFuel = 0;
    }
    const double tripHours = spanHours(f.trip);
    const double moveHours = spanHours(f.movement);

    // The summary.
    QStringList& l = out.lines;
    l << restr(665) + QString::number(f.nGSM) + restr(666);
    l << restr(667) + QString::number(f.nSAT) + restr(668);
    l << restr(669) + QString::number(f.nPower) + restr(670);
    l << QString();
    l << restr(671) + span(std::fabs(f.movement));
    l << restr(672) + span(std::fabs(f.trip) - std::fabs(f.movement));
    l << restr(673) + span(std::fabs(f.trip));
    l << restr(674) + num(f.vmax * units.factor) + QLatin1Char(' ') + units.line;
    l << restr(675) + num(f.overLimitKm) + restr(676);
    l << restr(677) + num(f.mileage) + restr(678);
    {
        // Kilometres over hours give km/h; the line is in the unit of the
        // top speed's line (stored knots times the factor), so both speak
        // of the same unit under the same word.
        const double hours = r.avgSpeedWithStops ? tripHours : moveHours;
        if (hours != 0)
            l << restr(680) + num(f.mileage / hours / kKmPerNauticalMile * units.factor) + QLatin1Char(' ')
                    + units.line + restr(r.avgSpeedWithStops ? 681 : 682);
    }
    if (r.engineHoursByIgnition && f.engine > 0)
        l << restr(683) + span(std::fabs(std::fabs(f.movement) + f.idle));
    else
        l << restr(684) + num(tripHours) + restr(685);
    l << restr(686) + span(std::fabs(f.idle));
    if (f.counterRows == 0) {
        l << restr(687) + num(f.workFuel) + restr(688);
        l << restr(689) + num(f.idleFuel) + restr(690);
    }
    l << restr(691) + num(f.workFuel + f.idleFuel) + restr(692);
    out.totalFuelUsed = qint32(Round(f.workFuel + f.idleFuel));
    const FuelLevelFigures& lv = f.level;
    if (r.reportFuelByLevel && f.counterRows == 0 && lv.anyFigure()) {
        f.levelLinesShown = true;
        l << restr(693) + QString::number(lv.withDrains()) + restr(694);
        l << restr(695) + QString::number(lv.withoutDrains()) + restr(696);
        out.sensorFuelUsed = lv.withoutDrains();
        l << restr(1530) + QString::number(lv.S);
        l << restr(1531) + QString::number(lv.Z);
    }
    l << QString();

    // The event table.
    Report1Table table = report1Table(E, f.mileage, b2, r.options, r.coordFormat);
    out.rows = std::move(table.rows);
    out.controlPoints = std::move(table.controlPoints);
    out.grid = report1Grid(out.rows, r.rule, out.multiDay);
    return out;
}

Report1 buildReport1(QSqlDatabase& db, const Report1Request& request)
{
    Report1Data data;
    QString error;
    if (!loadReport1Data(db, request, data, &error)) {
        Report1 out;
        out.error = error.isEmpty() ? QStringLiteral("?") : error;
        return out;
    }
    return computeReport1(std::move(data), request);
}

}  // namespace corvane
