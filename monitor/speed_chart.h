#pragma once
// The speed chart's content and its logic without a window: the points the
// report puts in (x the shown local time as a day count, y the speed in
// the shown unit), the axis title and the title lines; the pages of
// `colpag` points; and the click lookup that finds the position a chart
// point stands for.
#include "data/connection.h"
#include "monitor/gps_point.h"

#include <QPointF>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>
#include <utility>

namespace corvane {

struct SpeedChartData {
    QVector<QPointF> points;  // x: local day count, ascending; y: speed
    QString axisTitle = QStringLiteral("км/ч");
    QStringList titleLines;
};

// The fill of the chart from the loaded selection until the movement report
// puts its own points in: one point per position of the track, oldest
// first, at its shown local time, the speed in km/h (x 1.852) when
// `speedInKmh` is on, else as stored.
SpeedChartData speedChartFromTrack(const TrackPoints& track, double tzOffset, bool seasonalTime, bool speedInKmh);

// Paging: `perPage` 0 puts every point on one page.
int speedChartPages(int points, int perPage);
// The first index and the count of page `page` (0-based).
std::pair<int, int> speedChartPage(int points, int perPage, int page);

// What the click lookup needs of the selected object and the settings.
struct SpeedChartLookup {
    qint32 idObj = 0;
    bool perObjectTable = false;  // data-source mode 6
    double tzOffset = 0;
    bool seasonalTime = false;
    ConnectionParams connection;  // the lookup opens a connection of its own
};

// The stored position nearest to the local moment, within one second of
// it, read on `db`: its (lon, lat); none when no position is that close.
// *error is set when the query fails.
std::optional<std::pair<double, double>> findChartPosition(QSqlDatabase db, const SpeedChartLookup& lookup,
                                                           double local, QString* error = nullptr);

// edSpeed's text for a chart point: date and time, three blanks, the speed
// cut to two decimals and the unit ("км/час" or "миль/час").
QString speedPointText(double local, double speed, bool speedInKmh);

}  // namespace corvane
