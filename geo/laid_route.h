#pragma once
// What a laid route is: the data every node of the routes tree carries
// (ArtLaidRoute), the group test, and the points text kept in the l_route
// column: the point count on the first line, then one longitude line and
// one latitude line per point, each coordinate in the fixed exponent form
// of 23 characters (" 3.76178900000000E+0001"), lines ending with CR LF.
// The text is built and read in memory.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <span>
#include <vector>

#include "map/measuring.h"

namespace corvane {

// The data of one node. A group node: id -1, empty name, no points.
struct ArtLaidRoute {
    qint32 id = -1;
    bool checked = false;
    QString name;
    double date = 0;  // day count of the creation date
    double time = 0;  // fraction of a day
    double length = 0;  // km
    qint32 color = 0;   // 0x00BBGGRR
    std::vector<LonLatPoint> points;
};

// A node is a group exactly when its name is empty: a named route of
// length 0 (two equal points, a standing vehicle's track) stays a route.
inline bool no_route(const ArtLaidRoute& node)
{
    return node.name.isEmpty();
}

// One coordinate in the 23-character exponent form: a blank or "-", one
// digit, ".", 14 digits, "E", the exponent's sign and four digits.
QString routeCoordText(double x);

// The points text of a route.
QByteArray routePointsText(std::span<const LonLatPoint> points);

struct RoutePointsRead {
    std::vector<LonLatPoint> points;  // the points read before any fault
    QString fault;                    // empty when the whole text read
};
// Reads a points text; each line may hold any number written with ".". A
// count line that is not a number gives no points; a coordinate line that
// is not a number (or missing) ends the reading with the points before it.
// An empty text is a route without points and no fault.
RoutePointsRead readRoutePoints(const QByteArray& text);

}  // namespace corvane
