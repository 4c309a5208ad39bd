/*
 * Computes the points of the fuel and input-4 charts and the texts for a single point; drawing is
 * left to the caller. For the fuel chart, readings become whole-litre levels, the tanks are added
 * first if the chart is summed, the first line is then smoothed and averaged in place, and only
 * after that are points built with each reading's label and stored time. The input-4 chart filters
 * track records, numbers the matches and sorts them when x is time.
 */
#include "analysis/fuel_chart.h"

#include "intake/message_texts.h"
#include "monitor/point_texts.h"
#include "shell/language.h"
#include "shell/numtext.h"

#include <algorithm>
#include <cstdlib>

namespace corvane {

namespace {

qint32 rounded(double v)
{
    return qint32(Round(v));
}

}  // namespace

// Leaves 15 percent of headroom above full tanks: two tanks of 40 give 80 + 12 = 92 when summed,
// and 40 + 6 = 46 when drawn as separate lines.
qint32 fuelAxisMax(qint32 capacity1, qint32 capacity2, bool twoTanks, bool summed)
{
    qint32 y = capacity1;
    if (twoTanks)
        y = summed ? capacity1 + capacity2 : std::max(capacity1, capacity2);
    return y + rounded(double(y) / 100.0 * 15.0);
}

void smoothFuelSpikes(std::vector<qint32>& w, qint32 t)
{
    const int n = int(w.size());
    if (n < 5)
        return;
    // Corrections are made in place, so a repaired reading becomes the reference `a` of the next
    // step. The bound keeps i + 3 inside the list.
    for (int i = 0; i + 4 < n; ++i) {
        const qint64 a = w[size_t(i)], b = w[size_t(i + 1)], c = w[size_t(i + 2)], d = w[size_t(i + 3)];
        // A zero reading is suspect even when it lies within the threshold of a low level.
        if (!(std::llabs(a - b) > t || b == 0))
            continue;
        // With t = 5, 50 20 52 becomes 50 51 52. A zero `c` does not count as a recovered level,
        // so 3 0 0 5 goes on to the two-reading case and becomes 3 4 4 5.
        if (std::llabs(a - c) <= t && c >= 1)
            w[size_t(i + 1)] = rounded((double(a) + double(c)) / 2.0);
        else if (std::llabs(a - d) <= t)
            w[size_t(i + 1)] = w[size_t(i + 2)] = rounded((double(a) + double(d)) / 2.0);
    }
}

void averageFuelLevels(std::vector<qint32>& w, int passes, int m)
{
    const int n = int(w.size());
    if (n == 0)
        return;
    // Each pass reads `w` and writes `o`, so an average never feeds into its neighbour within the
    // same pass.
    std::vector<qint32> o = w;
    for (int p = 1; p <= passes; ++p) {
        if (m <= 2) {
            // Odd passes average with the following level and even passes with the preceding one,
            // so the half-step shift of one pass is undone by the next. The end level without a
            // partner keeps its value.
            if (p % 2)
                for (int k = 0; k + 1 < n; ++k)
                    o[size_t(k)] = rounded((double(w[size_t(k)]) + w[size_t(k + 1)]) / 2.0);
            else
                for (int k = 1; k < n; ++k)
                    o[size_t(k)] = rounded((double(w[size_t(k - 1)]) + w[size_t(k)]) / 2.0);
        } else {
            std::vector<qint32> s(static_cast<size_t>(n));
            for (int k = 0; k < n; ++k) {
                // The window shrinks at the end of the list, and the divisor below is the number
                // of levels really summed.
                const int last = std::min(k + m - 1, n - 1);
                double sum = 0;
                for (int j = k; j <= last; ++j)
                    sum += w[size_t(j)];
                s[size_t(k)] = rounded(sum / double(last - k + 1));
            }
            // Odd passes store each average one place later, which drops the last one; even passes
            // store it where its window starts.
            if (p % 2)
                for (int k = 0; k + 1 < n; ++k)
                    o[size_t(k + 1)] = s[size_t(k)];
            else
                o = s;
        }
        // Slot 0 has no average of its own after a shifted pass, so it repeats its neighbour. 10
        // 20 40 after one two-point pass is 30 30 40.
        if (n >= 2)
            o[0] = o[1];
        w = o;
    }
}

FuelChart buildFuelChart(const std::vector<FuelReading>& readings, const FuelChartOptions& opt)
{
    FuelChart chart;
    chart.axisMax = fuelAxisMax(opt.capacity1, opt.capacity2, opt.twoTanks, opt.summed);
    const bool series1 = opt.twoTanks;
    const int n = int(readings.size());
    chart.xMax = n;
    std::vector<qint32> level1(static_cast<size_t>(n)), level2(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const FuelReading& r = readings[size_t(k)];
        level1[size_t(k)] = r.tank1;
        if (series1) {
            level2[size_t(k)] = r.hasTank2 ? r.tank2 : 0;
            // The sum is formed before smoothing, so spikes are judged on the total of both tanks.
            if (opt.summed) {
                level1[size_t(k)] += level2[size_t(k)];
                level2[size_t(k)] = 0;
            }
        }
    }
    smoothFuelSpikes(level1, opt.jump);
    // Negative pass counts mean no averaging, and a window is at least two levels wide.
    averageFuelLevels(level1, std::max(0, opt.passes), std::max(2, opt.points));
    for (int k = 0; k < n; ++k) {
        const FuelReading& r = readings[size_t(k)];
        const double x = opt.byTime ? r.local : double(k + 1);
        // Every series' points carry the time label, so a click works on
        // each line.
        const QString label = DateTimeToStr(r.local);
        chart.level1.push_back({x, double(level1[size_t(k)]), label, r.stored});
        if (series1 && !opt.summed)
            chart.level2.push_back({x, double(level2[size_t(k)]), label, r.stored});
        if (opt.voltage)
            chart.voltage.push_back({x, r.hasVoltage ? r.voltage : 0.0, label, r.stored});
    }
    chart.series1Active = series1 && !opt.summed;
    return chart;
}

In4Chart buildIn4Chart(const TrackPoints& points, const TimeRule& rule, bool byTime, bool voltage)
{
    In4Chart chart;
    int k = 0;
    for (const TrackPoint& p : points.records()) {
        // Only matching records advance `k`, so x by number runs without holes whatever lies
        // between them in the track.
        if (p.message != 7)
            continue;
        ++k;
        const double local = displayTime(p.t, rule);
        const double x = byTime ? local : double(k);
        const QString label = DateTimeToStr(local);
        // Only the low 16 bits are the value: a speed of 65541 plots as 5.
        chart.values.push_back({x, double(quint64(p.speed) & 0xffff), label, p.t});
        if (voltage)
            chart.voltage.push_back({x, supply_voltage(p.satellite), label, p.t});
    }
    chart.xMax = k;
    if (byTime) {
        // The points of a series stand in ascending order of x.
        const auto byX = [](const ChartPoint& a, const ChartPoint& b) { return a.x < b.x; };
        // The sort is stable, so points with equal times keep their track order.
        std::stable_sort(chart.values.begin(), chart.values.end(), byX);
        std::stable_sort(chart.voltage.begin(), chart.voltage.end(), byX);
    }
    return chart;
}

QString fuelPointText(const ChartPoint& p)
{
    return p.label + restr(1021) + QString::number(qint64(Round(p.y))) + restr(1022);
}

QString in4PointText(const ChartPoint& p)
{
    return p.label + QStringLiteral(" - ") + QString::number(qint64(Round(p.y))) + restr(1104);
}

}  // namespace corvane
