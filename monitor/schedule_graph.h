#pragma once
// The schedule graph's layout: every open run as one band 106 pixels high,
// its intermediate stops along a straight line at their real distances
// (graphScale pixels per kilometre), and its object on the nearest segment
// of that line when it lies within 0.2 km of the segment's length, or off
// its route. Pure functions over the runs and the objects' last positions;
// the window only paints what they give.
#include "data/gps_fix.h"
#include "monitor/schedule_runs.h"

#include <QString>
#include <QVector>

#include <optional>

namespace corvane {

inline constexpr int kGraphBand = 106;
inline constexpr int kGraphScaleDefault = 80;
inline constexpr int kGraphScaleMin = 10;
inline constexpr int kGraphScaleMax = 1000;

// The last position of a run's object as the graph reads it.
struct GraphObject {
    qint32 id = 0;
    QString name;
    QString plate;
    int icon = 0;
    double lon = 0;
    double lat = 0;
};

struct GraphStopMark {
    int x = 0;
    bool upper = false;
    QString name;
};

struct GraphBandLayout {
    int top = 0;      // t - 106
    int bottom = 0;   // t = 106 * i
    QVector<GraphStopMark> stops;
    double length = 0;  // km
    int lineEnd = 0;    // x of the route line's end
    bool thickSeparator = false;
    bool hasObject = false;
    bool onRoute = false;
    int segment = -1;   // start stop of the nearest segment
    double along = 0;   // km from the first stop
    int objectX = 0;
    QString caption;
};

struct GraphLayout {
    int width = 0;
    int height = 0;
    QVector<GraphBandLayout> bands;
};

// Kilometres between neighbouring stops (0 for the first).
QVector<double> stopDistances(const QVector<sched>& stops);

// The nearest segment (start stop index) and the distances to its two
// ends, b1 and b2; -1 with fewer than two stops. Ties keep the earlier one.
int nearestSegment(const QVector<sched>& stops, double lon, double lat, double* b1 = nullptr, double* b2 = nullptr);

// Where the layout finds the objects of the runs.
class GraphObjects {
public:
    virtual ~GraphObjects() = default;
    // The last entry of the objects with that id, or nothing.
    virtual std::optional<GraphObject> objectOf(qint32 idObj) = 0;
};

// The layout of all bands.
GraphLayout graphLayout(const QVector<mas_sched>& runs, int scale, int imageWidth, GraphObjects& objects);

// The band under a picture row, counted from 0 (may be past the last).
inline int bandAt(int y) { return y / kGraphBand; }

// The scale after a zoom step, kept between 10 and 1000.
int zoomedScale(int scale, int step);

// The one-line text of an object's last position: the fix, shown at its
// local date and time.
struct GraphPosition {
    double shownTime = 0;  // local date and time
    PlacedFix fix;         // speed in knots; contr the control point's name
};
QString get_gps(const GraphPosition& p, bool speedInKmh, int coordFormat);

}  // namespace corvane
