#include "analysis/report1_table.h"

#include "monitor/point_order.h"
#include "monitor/point_texts.h"
#include "shell/durations.h"
#include "shell/geo_math.h"
#include "shell/language.h"
#include "shell/language_headers.h"
#include "shell/numtext.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace corvane {

namespace {

const QString& defaultName(Rep1State s)
{
    static const QString stop = restr(697);
    static const QString parking = restr(698);
    return s == Rep1State::Parking ? parking : stop;
}

rep1Row rowOf(const TrackPoints& events, const TrackPoint& p, Rep1State state, int coordFormat)
{
    rep1Row r;
    r.state = state;
    r.flag = p.named;
    r.lon = p.lon;
    r.lat = p.lat;
    r.start = p.t;
    r.end = p.t;
    switch (state) {
    case Rep1State::Stop:
    case Rep1State::Parking: {
        const QString contr = events.contrText(p, coordFormat);
        r.name = contr.isEmpty() ? defaultName(state) : contr;
        r.end = p.t + p.lcontr;
        r.duration = p.lcontr;
        break;
    }
    case Rep1State::Point:
        // Its coordinates text, written once the row is known to be shown.
        break;
    default:
        r.name = events.contrText(p, coordFormat);
        break;
    }
    return r;
}

}  // namespace

bool is_named_place(const rep1Row& row)
{
    return row.flag != 0 || (row.isStandstill() && row.name == defaultName(row.state));
}

namespace {

// The shift start: the oldest record with code 253 or more, its place as
// the name, no duration.
rep1Row shiftStartRow(const TrackPoints& events, int coordFormat)
{
    const auto& e = events.records();
    int q = int(e.size()) - 1;
    while (q > 0 && e[size_t(q)].message < kCodeStop)
        --q;
    rep1Row start = rowOf(events, e[size_t(q)], Rep1State::ShiftStart, coordFormat);
    start.name = events.contrText(e[size_t(q)], coordFormat);
    start.end = start.start;
    start.duration = 0;
    return start;
}

// The rows of the events, oldest first, after `rows` (the shift start),
// and the distinct control points passed in the order first met.
void addEventRows(const TrackPoints& events, int coordFormat, std::vector<rep1Row>& rows, QStringList& passed)
{
    const auto& e = events.records();
    QSet<QString> seen;
    for (auto it = e.rbegin(); it != e.rend(); ++it) {
        const TrackPoint& p = *it;
        if (p.message == kCodeStop || p.message == kCodeParking) {
            rows.push_back(rowOf(events, p, p.message == kCodeStop ? Rep1State::Stop : Rep1State::Parking,
                                 coordFormat));
        } else if (p.message == kCodePosition) {
            rows.push_back(rowOf(events, p, p.named ? Rep1State::ControlPoint : Rep1State::Point, coordFormat));
            if (p.named) {
                const qsizetype before = seen.size();
                seen.insert(rows.back().name);
                if (seen.size() != before)
                    passed.append(rows.back().name);
            }
        }
    }
}

// The distance column in creation order, never past the report's mileage.
void addDistances(std::vector<rep1Row>& rows, double mileage)
{
    double d = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i - 1].lon != rows[i].lon || rows[i - 1].lat != rows[i].lat)
            d += length_coords(rows[i - 1].lon, rows[i - 1].lat, rows[i].lon, rows[i].lat);
        if (d > mileage)
            d = mileage;
        rows[i].mileage = d;
    }
}

// Rows in time order, equal times as they came; the rows mostly come in
// order already, and then stay as they are. Otherwise the order is found
// on the rows' numbers and applied in place, sparing a scratch copy of the
// rows for the sort's merges.
void orderByStart(std::vector<rep1Row>& rows)
{
    const auto earlier = [](const rep1Row& a, const rep1Row& b) { return a.start < b.start; };
    if (std::is_sorted(rows.begin(), rows.end(), earlier))
        return;
    std::vector<quint32> order(rows.size());
    std::iota(order.begin(), order.end(), quint32(0));
    std::stable_sort(order.begin(), order.end(),
                     [&rows](quint32 a, quint32 b) { return rows[a].start < rows[b].start; });
    apply_order(rows, order);
}

// Runs of point rows folded into one movement block each, in place.
void foldPointRuns(std::vector<rep1Row>& rows)
{
    const QString blockName = restr(699);
    size_t kept = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].state == Rep1State::Point && kept > 0 && rows[kept - 1].state == Rep1State::Point) {
            rep1Row& block = rows[kept - 1];
            block.end = rows[i].end;
            block.duration = block.end - block.start;
            block.name = blockName;
            continue;
        }
        if (kept != i)
            rows[kept] = std::move(rows[i]);
        ++kept;
    }
    rows.erase(rows.begin() + std::ptrdiff_t(kept), rows.end());
}

// Whether the page's boxes drop a row that follows a row of state `previous`.
bool droppedByOptions(const rep1Row& r, Rep1State previous, const Report1TableOptions& options)
{
    const bool point = r.state == Rep1State::Point || r.state == Rep1State::ControlPoint;
    return (!options.chRun && point) || (!options.chP && r.state == Rep1State::Parking)
        || (!options.chStops && r.state == Rep1State::Stop)
        || (options.chStopControl && r.isStandstill() && !is_named_place(r))
        || (options.chRunControl && r.state == Rep1State::Point)
        || (r.isStandstill() && previous == Rep1State::ShiftStart);
}

// The rows from the shift start on that the page's boxes keep, in place.
void filterByOptions(std::vector<rep1Row>& rows, const Report1TableOptions& options)
{
    size_t first = 0;
    while (first < rows.size() && rows[first].state != Rep1State::ShiftStart)
        ++first;
    size_t kept = 0;
    Rep1State previous = Rep1State::ShiftStart;
    for (size_t i = first; i < rows.size(); ++i) {
        const Rep1State state = rows[i].state;
        const bool keep = i == first || !droppedByOptions(rows[i], previous, options);
        if (i == first && rows[i].name == QLatin1String("NOP"))
            rows[i].name.clear();
        previous = state;
        if (!keep)
            continue;
        if (kept != i)
            rows[kept] = std::move(rows[i]);
        ++kept;
    }
    rows.erase(rows.begin() + std::ptrdiff_t(kept), rows.end());
}

}  // namespace

Report1Table report1Table(const TrackPoints& events, double mileage, int ignitionIndex,
                          const Report1TableOptions& options, int coordFormat)
{
    Report1Table out;
    const auto& e = events.records();
    const int n = int(e.size());
    if (n == 0)
        return out;

    std::vector<rep1Row> rows;
    rows.reserve(size_t(n) + 1);
    rows.push_back(shiftStartRow(events, coordFormat));
    addEventRows(events, coordFormat, rows, out.controlPoints);
    if (out.controlPoints.size() >= 2)
        std::sort(out.controlPoints.begin(), out.controlPoints.end());
    else
        out.controlPoints.clear();

    addDistances(rows, mileage);
    orderByStart(rows);
    // A standstill shows the distance driven before it.
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i].isStandstill())
            rows[i].mileage = rows[i - 1].mileage;
    if (options.chBlock)
        foldPointRuns(rows);
    filterByOptions(rows, options);

    // The final values.
    if (!rows.empty()) {
        const int b = std::clamp(ignitionIndex, 0, n - 1);
        rows.front().start = rows.front().end = e[size_t(b)].t;
        rows.front().mileage = 0;
        rows.back().mileage = mileage;
    }
    for (rep1Row& r : rows)
        if (r.state == Rep1State::Point && r.name.isEmpty())
            r.name = coordinatesText(r.lon, r.lat, coordFormat);
    out.rows = std::move(rows);
    return out;
}

ReportGrid report1Grid(const std::vector<rep1Row>& rows, const TimeRule& rule, bool multiDay)
{
    ReportGrid g;
    g.columns = 6;
    g.addRow(gridHeaderTexts(QStringLiteral("sgRep1")));
    const auto when = [&](double stored) {
        const double local = displayTime(stored, rule);
        return multiDay ? DateTimeToStr(local) : TimeToStr(local);
    };
    const QString shiftStart = restr(700), point = restr(701), controlPoint = restr(702);
    const QString stop = restr(703) + QStringLiteral(" ("), parking = restr(704) + QStringLiteral(" (");
    const QString km = restr(706);
    int standstills = 0;
    for (const rep1Row& r : rows) {
        QString state;
        switch (r.state) {
        case Rep1State::ShiftStart: state = shiftStart; break;
        case Rep1State::Point: state = point; break;
        case Rep1State::ControlPoint: state = controlPoint; break;
        case Rep1State::Stop: state = stop + QString::number(++standstills) + QLatin1Char(')'); break;
        case Rep1State::Parking: state = parking + QString::number(++standstills) + QLatin1Char(')'); break;
        }
        const QString start = when(r.start);
        g.addRow({state, r.name, NumText(okr2(2, r.mileage)) + km, start, r.end == r.start ? start : when(r.end),
                  SecToLen(std::fabs(r.end - r.start))});
    }
    return g;
}

}  // namespace corvane
