#include "analysis/report1_table.h"

#include "monitor/point_texts.h"
#include "shell/durations.h"
#include "shell/geo_math.h"
#include "shell/language.h"
#include "shell/language_headers.h"
#include "shell/numtext.h"

#include <QSet>

#include <algorithm>
#include <cmath>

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

Report1Table report1Table(const TrackPoints& events, double mileage, int ignitionIndex,
                          const Report1TableOptions& options, int coordFormat)
{
    Report1Table out;
    const auto& e = events.records();
    const int n = int(e.size());
    if (n == 0)
        return out;

    // The shift start: the oldest record with code 253 or more.
    int q = n - 1;
    while (q > 0 && e[size_t(q)].message < kCodeStop)
        --q;
    std::vector<rep1Row> rows;
    rows.reserve(size_t(n) + 1);
    {
        rep1Row start = rowOf(events, e[size_t(q)], Rep1State::ShiftStart, coordFormat);
        start.name = events.contrText(e[size_t(q)], coordFormat);
        start.end = start.start;
        start.duration = 0;
        rows.push_back(start);
    }

    // The events, oldest first, and the control points passed.
    QSet<QString> seen;
    for (int i = n - 1; i >= 0; --i) {
        const TrackPoint& p = e[size_t(i)];
        if (p.message == kCodeStop || p.message == kCodeParking) {
            rows.push_back(rowOf(events, p, p.message == kCodeStop ? Rep1State::Stop : Rep1State::Parking,
                                 coordFormat));
        } else if (p.message == kCodePosition) {
            if (p.named) {
                rows.push_back(rowOf(events, p, Rep1State::ControlPoint, coordFormat));
                if (!seen.contains(rows.back().name)) {
                    seen.insert(rows.back().name);
                    out.controlPoints.append(rows.back().name);
                }
            } else {
                rows.push_back(rowOf(events, p, Rep1State::Point, coordFormat));
            }
        }
    }
    if (out.controlPoints.size() >= 2)
        std::sort(out.controlPoints.begin(), out.controlPoints.end());
    else
        out.controlPoints.clear();

    // The distance column in creation order, never past the report's
    // mileage.
    double d = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i - 1].lon != rows[i].lon || rows[i - 1].lat != rows[i].lat)
            d += length_coords(rows[i - 1].lon, rows[i - 1].lat, rows[i].lon, rows[i].lat);
        if (d > mileage)
            d = mileage;
        rows[i].mileage = d;
    }

    std::stable_sort(rows.begin(), rows.end(), [](const rep1Row& a, const rep1Row& b) { return a.start < b.start; });

    // A standstill shows the distance driven before it.
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i].isStandstill())
            rows[i].mileage = rows[i - 1].mileage;

    // Runs of points folded into movement blocks.
    if (options.chBlock) {
        std::vector<rep1Row> folded;
        folded.reserve(rows.size());
        for (rep1Row& r : rows) {
            if (r.state == Rep1State::Point && !folded.empty() && folded.back().state == Rep1State::Point) {
                rep1Row& block = folded.back();
                block.end = r.end;
                block.duration = block.end - block.start;
                block.name = restr(699);
            } else {
                folded.push_back(std::move(r));
            }
        }
        rows = std::move(folded);
    }

    // The filter by the page's boxes.
    std::vector<rep1Row> kept;
    kept.reserve(rows.size());
    size_t first = 0;
    while (first < rows.size() && rows[first].state != Rep1State::ShiftStart)
        ++first;
    for (size_t i = first; i < rows.size(); ++i) {
        rep1Row& r = rows[i];
        if (i == first) {
            if (r.name == QLatin1String("NOP"))
                r.name.clear();
            kept.push_back(std::move(r));
            continue;
        }
        const bool point = r.state == Rep1State::Point || r.state == Rep1State::ControlPoint;
        bool drop = (!options.chRun && point) || (!options.chP && r.state == Rep1State::Parking)
            || (!options.chStops && r.state == Rep1State::Stop)
            || (options.chStopControl && r.isStandstill() && !is_named_place(r))
            || (options.chRunControl && r.state == Rep1State::Point)
            || (r.isStandstill() && rows[i - 1].state == Rep1State::ShiftStart);
        if (!drop)
            kept.push_back(std::move(r));
    }

    // The final values.
    if (!kept.empty()) {
        const int b = std::clamp(ignitionIndex, 0, n - 1);
        kept.front().start = kept.front().end = e[size_t(b)].t;
        kept.front().mileage = 0;
        kept.back().mileage = mileage;
    }
    for (rep1Row& r : kept)
        if (r.state == Rep1State::Point && r.name.isEmpty())
            r.name = coordinatesText(r.lon, r.lat, coordFormat);
    out.rows = std::move(kept);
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
    int standstills = 0;
    for (const rep1Row& r : rows) {
        QString state;
        switch (r.state) {
        case Rep1State::ShiftStart: state = restr(700); break;
        case Rep1State::Point: state = restr(701); break;
        case Rep1State::ControlPoint: state = restr(702); break;
        case Rep1State::Stop:
            state = restr(703) + QStringLiteral(" (") + QString::number(++standstills) + QLatin1Char(')');
            break;
        case Rep1State::Parking:
            state = restr(704) + QStringLiteral(" (") + QString::number(++standstills) + QLatin1Char(')');
            break;
        }
        const QString start = when(r.start);
        g.addRow({state, r.name, NumText(okr2(2, r.mileage)) + restr(706), start,
                  r.end == r.start ? start : when(r.end), SecToLen(std::fabs(r.end - r.start))});
    }
    return g;
}

}  // namespace corvane
