#pragma once
// Matching one position against the control places of a pass: capture
// circles (bookmarks and the vertices of active user-map primitives) and
// the polygons of active groups.
//
// Circles are tested in list order. A circle whose radius equals the
// run's capture radius captures the capture box around itself (a
// rectangle, not a disc); any other captures the points within its own
// radius. A captured circle is taken when it is nearer than the match so
// far and its priority number is not greater; nothing beyond twice the box
// corner distance is ever taken. Only when no circle matched, the polygons
// are tried on positions cut to millionths of a degree: the last polygon
// in list order that contains the point wins, at distance 1.
//
// match() finds the circles that can capture a point through a uniform
// grid and visits them in list order, so it gives what the plain loop of
// matchLiteral() gives.
#include "analysis/control_box.h"
#include "map/projection.h"

#include <QString>

#include <unordered_map>
#include <vector>

namespace corvane {

struct CtrlCircle {
    double lon = 0;
    double lat = 0;
    QString name;
    quint8 prioritet = 0;
    qint32 radius = 0;  // metres
};

struct CtrlPolygon {
    std::vector<WorldPixel> vertices;  // Trunc(longitude * 10^6), Trunc(latitude * 10^6)
    QString name;
};

// A polygon from (longitude, latitude) vertices.
CtrlPolygon ctrlPolygon(const std::vector<std::pair<double, double>>& lonLat, const QString& name);

struct CtrlMatch {
    const QString* name = nullptr;  // null: no match
    double distance = 0;            // metres to the circle, 1 for a polygon
    explicit operator bool() const { return name != nullptr; }
};

class ControlMatcher {
public:
    // The lists are kept by reference and must outlive the matcher.
    ControlMatcher(const std::vector<CtrlCircle>& circles, const std::vector<CtrlPolygon>& polygons,
                   qint32 captureRadius, const CaptureBox& box, bool usePolygons);

    CtrlMatch match(double lon, double lat) const;
    CtrlMatch matchLiteral(double lon, double lat) const;

private:
    bool inWorld(double lon, double lat) const;
    qint64 cellKey(int ix, int iy) const { return qint64(iy) * columns_ + ix; }
    int column(double lon) const;
    int row(double lat) const;
    void addCircle(int index);
    CtrlMatch polygonsMatch(double lon, double lat, bool literal) const;

    // The circle chosen so far for one place: the nearest that captures it,
    // a later one only with a priority number not above the chosen one's.
    struct CircleChoice {
        CtrlMatch best;
        double distance;
        int priority = 255;
    };
    void offer(const CtrlCircle& c, double lon, double lat, CircleChoice& choice) const;
    // The chosen circle, else the polygons' answer.
    CtrlMatch chosen(const CircleChoice& choice, double lon, double lat, bool literal) const;

    const std::vector<CtrlCircle>& circles_;
    const std::vector<CtrlPolygon>& polygons_;
    qint32 radius_;
    CaptureBox box_;
    bool usePolygons_;
    double limit_;  // twice the corner distance

    double cellLon_ = 1;
    double cellLat_ = 1;
    qint64 columns_ = 1;
    std::unordered_map<qint64, std::vector<int>> grid_;
    std::vector<int> everywhere_;  // circles that may capture anywhere

    struct Bounds {
        qint64 x0, x1, y0, y1;
    };
    std::vector<Bounds> polygonBounds_;
};

}  // namespace corvane
