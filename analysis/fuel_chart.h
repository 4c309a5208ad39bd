#pragma once
// What the fuel-level chart and the input-4 chart plot: points with their
// time labels, computed from report 4's readings (spikes smoothed, averaging
// passes) or from the loaded track's code-7 messages.
#include "analysis/report4.h"
#include "analysis/report_period.h"
#include "monitor/gps_point.h"

#include <QString>

#include <vector>

namespace corvane {

struct ChartPoint {
    double x = 0;
    double y = 0;
    QString label;  // the point's date and time
    double stored = 0;
};

// The level axis' maximum: Y + Round(Y x 15 / 100), Y the tank-1 capacity,
// for two tanks the sum (summed chart) or the larger.
qint32 fuelAxisMax(qint32 capacity1, qint32 capacity2, bool twoTanks, bool summed);

struct FuelChartOptions {
    bool twoTanks = false;
    bool summed = false;      // chPlus
    bool byTime = false;      // chTime
    bool voltage = true;      // chUb
    qint32 jump = 5;          // selFuelJump1
    int passes = 0;           // spApp
    int points = 2;           // spPoints
    qint32 capacity1 = 40;
    qint32 capacity2 = 40;
};

struct FuelChart {
    qint32 axisMax = 0;
    double xMax = 0;  // the bottom axis' end when not by time (n)
    std::vector<ChartPoint> level1;
    std::vector<ChartPoint> level2;   // series 1 (none when inactive)
    std::vector<ChartPoint> voltage;  // series 2 (none when inactive)
    bool series1Active = false;       // after the build (off when summed)
};

// The one- and two-reading spikes of a level list smoothed away with
// threshold `jump` (only with five or more levels).
void smoothFuelSpikes(std::vector<qint32>& levels, qint32 jump);
// `passes` averaging passes over `points` levels.
void averageFuelLevels(std::vector<qint32>& levels, int passes, int points);

FuelChart buildFuelChart(const std::vector<FuelReading>& readings, const FuelChartOptions& options);

// The input-4 chart: the code-7 points of the track in its order, the
// lower 16 bits of `speed` and the supply voltage; x the local time (by
// time) or 1..i.
struct In4Chart {
    std::vector<ChartPoint> values;
    std::vector<ChartPoint> voltage;
    double xMax = 0;
};
In4Chart buildIn4Chart(const TrackPoints& points, const TimeRule& rule, bool byTime, bool voltage);

// The click texts: "<label>- В баке<litres>литров" and "<label> - <value>у.е.".
QString fuelPointText(const ChartPoint& p);
QString in4PointText(const ChartPoint& p);

}  // namespace corvane
