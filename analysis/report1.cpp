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

// The positions and the other messages of the period, newest first, read
// at once; "[cam]" taken out of the place names. The positions' list takes
// room for one more record for each row read and one for each other
// message (the events the report adds to it), so that it never moves.
bool loadPoints(QSqlDatabase& db, const Report1Request& r, const PeriodBounds& b, TrackPoints& positions,
                TrackPoints& others, QString* error)
{
    MessageQuery q;
    q.dataSource = r.source;
    q.idObj = r.object.id_obj;
    q.t1 = b.b1;
    q.t2 = b.b2;
    q.kind = MessageKind::PositionsAndOthers;
    QSqlQuery sql(db);
    sql.setForwardOnly(true);
    if (!sql.exec(selectionSql(q))) {
        if (error)
            *error = sql.lastError().text();
        return false;
    }
    if (sql.size() > 0) {
        others.reserve(others.size() + sql.size());
        positions.reserve(positions.size() + 2 * sql.size());
    }
    const QString cam = QStringLiteral("[cam]");
    while (sql.next()) {
        // The two lists share their place names; a row is a position by
        // its code as stored (the point keeps only its low byte).
        qint64 code = 0;
        std::optional<TrackPoint> p = rowToPoint(sql, q.idObj, others, &code);
        if (!p || !b.contains(p->t))
            continue;
        TrackPoints& into = code == kCodePosition ? positions : others;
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
    // Neither the level messages nor the counter readings use a place.
    levels.withPlace = false;
    data.levels.clear();
    if (!readPeriodRows(db, levels, [&](const PeriodRow& row) {
            data.levels.push_back(
                {row.time, displayTime(row.time, r.rule), row.message, row.speed, row.satellite});
            return true;
        }, error))
        return false;

    // The positions and the other messages, sharing their place names.
    data.others = TrackPoints();
    data.positions = data.others.emptyLike();
    if (!loadPoints(db, r, b, data.positions, data.others, error))
        return false;

    PeriodRowQuery counters = levels;
    counters.condition = QStringLiteral("`message`=5 AND `speed`>0");
    data.counters.clear();
    return readPeriodRows(db, counters, [&](const PeriodRow& row) {
        data.counters.push_back({row.time, row.speed});
        return true;
    }, error);
}

namespace {

// The period's moments as the header shows them: from the oldest to the
// newest position with the ignition not off (the period asked for when
// there are fewer than two positions).
struct ShownPeriod {
    double from = 0;
    double to = 0;
};

// The positions as loaded: GSM losses, idle time, the trip from the first
// to the last position with the ignition not off.
ShownPeriod countLoadedPositions(const TrackPoints& P, const Report1Request& r, Report1Figures& f)
{
    const auto& p = P.records();
    const int n = int(p.size());
    for (const TrackPoint& x : p)
        if (x.online == 0)
            ++f.nGSM;
    f.idle = idleDaysOf(P);
    ShownPeriod shown{startMoment(r.period), endMoment(r.period)};
    if (n == 0)
        return shown;
    int a = 0;
    while (a < n - 1 && p[size_t(a)].starter == 1)
        ++a;
    int b = n - 1;
    while (b > 0 && p[size_t(b)].starter == 1)
        --b;
    f.trip = std::fabs(p[size_t(a)].t - p[size_t(b)].t);
    if (n > 1)
        shown = {displayTime(p[size_t(b)].t, r.rule), displayTime(p[size_t(a)].t, r.rule)};
    return shown;
}

// The filtered positions: movement time and top speed.
void countMovement(const TrackPoints& E, Report1Figures& f)
{
    const TrackPoint* prev = nullptr;
    for (const TrackPoint& x : E.records()) {
        if (prev && prev->speed > 0 && x.speed > 0)
            f.movement += std::fabs(prev->t - x.t);
        f.vmax = std::max(f.vmax, double(x.speed));
        prev = &x;
    }
}

Report1Chart speedChart(const TrackPoints& E, const Report1Request& r, const SpeedUnits& units)
{
    Report1Speeds speeds;
    speeds.tzOffset = r.rule.tzOffset;
    speeds.seasonalTime = r.rule.seasonalTime;
    speeds.now = r.rule.now;
    speeds.factor = units.factor;
    speeds.speedLimit = r.speedLimit;
    return report1Chart(E, speeds);
}

// The other messages' losses: GSM, power and satellite.
void countOtherLosses(const TrackPoints& others, Report1Figures& f)
{
    for (const TrackPoint& x : others.records()) {
        if (x.online == 0)
            ++f.nGSM;
        if (x.message == 112 || x.message == 114)
            ++f.nPower;
        if (x.message == 118)
            ++f.nSAT;
    }
}

// The event list: the filtered positions `E`, their stops and parkings and
// the other messages (filtered in their own list), ordered. The list's
// room is taken once for all three.
void addEvents(TrackPoints& E, TrackPoints others, const Report1Request& r, const PeriodBounds& b)
{
    arrayof_stops st;
    if (!E.empty())
        refresh_stops_and_parkings(E, st, displayTime(b.b1, r.rule), displayTime(b.b2, r.rule), r.stops);
    filter_in_place(b.b1, b.b2, others, r.filter);
    E.records().reserve(E.records().size() + st.points.records().size() + others.records().size());
    E.appendAll(st.points);
    E.appendAll(others);
    order_points(E);
}

// The header lines of the report and the chart's title lines.
QStringList headerLines(const Report1Request& r, const ShownPeriod& shown, QStringList& lines)
{
    const QString period = periodLine(restr(656), shown.from, shown.to);
    lines << period << QString();
    const QString object = restr(658) + QString::number(r.object.id_obj) + QStringLiteral(", \"") + r.object.name
        + restr(659) + r.object.gos_number;
    lines << object;
    QStringList title{restr(657), period, object};
    if (r.tickedDrivers.size() == 1) {
        lines << restr(660) + r.tickedDrivers.front();
        title << lines.back();
    } else if (r.tickedDrivers.size() > 1) {
        lines << restr(661) + r.tickedDrivers.join(QStringLiteral(", "));
        title << lines.back();
    }
    lines << QString();
    return title;
}

// The index of the newest (from the front) or oldest (from the back)
// position with the ignition not off; the list's end when there is none.
int ignitionPosition(const std::vector<TrackPoint>& e, bool fromFront)
{
    const int count = int(e.size());
    const auto on = [&e](int i) { return e[size_t(i)].message == kCodePosition && e[size_t(i)].starter != 1; };
    if (fromFront) {
        int a = 0;
        while (a < count - 1 && !on(a))
            ++a;
        return a;
    }
    int b = count - 1;
    while (b > 0 && !on(b))
        --b;
    return b;
}

// The engine run time from the ignition events (newest first): each
// off-then-on pair, and the open ends against the positions a2 and b2.
double engineDays(const std::vector<TrackPoint>& e, int a2, int b2)
{
    double engine = 0;
    const TrackPoint* first = nullptr;
    const TrackPoint* prev = nullptr;
    for (const TrackPoint& x : e) {
        if (x.message != kCodeIgnitionOn && x.message != kCodeIgnitionOff)
            continue;
        if (!first)
            first = &x;
        if (prev && prev->message == kCodeIgnitionOff && x.message == kCodeIgnitionOn)
            engine += std::fabs(prev->t - x.t);
        prev = &x;
    }
    if (first) {
        if (first->message == kCodeIgnitionOn && e[size_t(a2)].starter == 0)
            engine += std::fabs(e[size_t(a2)].t - first->t);
        if (prev->message == kCodeIgnitionOff && e[size_t(b2)].starter == 0)
            engine += std::fabs(prev->t - e[size_t(b2)].t);
    }
    return engine;
}

// The mileage over the positions in the list's order.
double positionsMileage(const std::vector<TrackPoint>& e)
{
    double mileage = 0;
    const TrackPoint* prev = nullptr;
    for (const TrackPoint& x : e) {
        if (x.message != kCodePosition)
            continue;
        if (prev && (prev->lon != x.lon || prev->lat != x.lat))
            mileage += length_coords(prev->lon, prev->lat, x.lon, x.lat);
        prev = &x;
    }
    return mileage;
}

// The flow counter in the period: a reading repeated with the same time
// and value counts once. Then the fuel used at work and idle: the counter's
// litres, or the norms when it counted nothing and the object moved.
void fuelFigures(const std::vector<CounterRow>& counters, const Report1Request& r, const PeriodBounds& b,
                 Report1Figures& f)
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
    seen.reserve(counters.size());
    qint64 sum = 0;
    for (const CounterRow& c : counters) {
        if (c.stored < b.b1 || c.stored > b.b2)
            continue;
        if (seen.insert({std::llround(c.stored * 86400000.0), c.value}).second)
            sum += c.value;
    }
    f.counterRows = qint64(counters.size());
    f.counted = double(sum) * 0.1 * r.selFuelCoef;
    if (f.counted == 0 && f.mileage > 0) {
        f.workFuel = r.selChargeFuel / 100.0 * f.mileage;
        f.idleFuel = f.idle * 24 * r.selIdleFuel;
    } else {
        f.workFuel = f.counted;
        f.idleFuel = 0;
    }
}

// The summary lines after the header.
void summaryLines(const Report1Request& r, const SpeedUnits& units, Report1& out)
{
    Report1Figures& f = out.figures;
    const double tripHours = spanHours(f.trip);
    const double moveHours = spanHours(f.movement);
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
}

FuelLevelFigures levelFigures(const Report1Data& data, const Report1Request& r, const PeriodBounds& b)
{
    Objects one;
    all_obj a;
    a.obj = r.object;
    one.insert(a);
    return fuelLevelFigures(fuelSamples(data.levels, b.b1, b.b2, one, r.object.id_obj), r.selFuelJump1,
                            r.filter.filter.fuelGapFilter);
}

}  // namespace

Report1 computeReport1(Report1Data data, const Report1Request& r)
{
    Report1 out;
    Report1Figures& f = out.figures;
    const PeriodBounds b = report1Bounds(r);
    out.multiDay = std::trunc(r.period.date1) != std::trunc(r.period.date2);
    const SpeedUnits units = speedUnits(r.speedInKmh);

    f.level = levelFigures(data, r, b);
    const ShownPeriod shown = countLoadedPositions(data.positions, r, f);
    // The positions are filtered in their own list, which becomes the event
    // list (its room for the events was taken at loading).
    TrackPoints E = std::move(data.positions);
    filter_in_place(b.b1, b.b2, E, r.filter);
    countMovement(E, f);
    Report1Chart chart = speedChart(E, r, units);
    f.overLimitKm = chart.overLimitKm;
    out.chart.axisTitle = restr(655) + units.axis + QLatin1Char(')');

    countOtherLosses(data.others, f);
    addEvents(E, std::move(data.others), r, b);

    const QStringList title = headerLines(r, shown, out.lines);
    const auto& e = E.records();
    if (e.empty()) {
        out.empty = true;
        return out;
    }
    out.chart.points = std::move(chart.points);
    out.chart.titleLines = title;

    const int a2 = ignitionPosition(e, true);
    const int b2 = ignitionPosition(e, false);
    f.engine = engineDays(e, a2, b2);
    f.mileage = positionsMileage(e);
    fuelFigures(data.counters, r, b, f);
    summaryLines(r, units, out);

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
