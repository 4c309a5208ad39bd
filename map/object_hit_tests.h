#pragma once
// The hit tests and rules of the mouse's object tools, as functions of
// plain data: the visible window of the picture, which primitive a click
// selects, the line tolerance and the sizes stored at the scale of a level,
// the vehicles near a release, the Wikimapia polygon under the mouse and
// the security-program events near a right click.
#include <QString>

#include <optional>
#include <span>
#include <vector>

#include "map/object_tool_data.h"
#include "map/projection.h"

namespace corvane {

// Within n pixels: round(√(dx² + dy²)) < n.
bool withinPixels(const WorldPixel& a, const WorldPixel& b, int n);

// A size stored at the scale of level m2 for a primitive placed at `zoom`:
// doubled (m2 − zoom) times when m2 is above the zoom, held at 65535.
quint16 sizeAtLevel(quint16 size, int m2, int zoom);

// The tolerance of a line primitive at `zoom`: its width, halved
// (m2 − zoom) times when m2 is above the zoom, at least 3, rounded.
int lineTolerance(quint16 contour_width, int m2, int zoom);

// The longitudes and latitudes the picture shows, lon1 <= lon2, lat1 <= lat2.
struct VisibleWindow {
    double lon1 = 0;
    double lat1 = 0;
    double lon2 = 0;
    double lat2 = 0;
    // A point strictly inside.
    bool contains(const LonLatPoint& p) const;
};

// The picture as the editor's hit test sees it.
struct HitView {
    qint64 originX = 0;  // world pixel of the picture's top-left corner
    qint64 originY = 0;
    int width = 0;
    int height = 0;
    int zoom = 1;
    int baseMapType = 0;

    VisibleWindow window() const;
    WorldPixel worldOf(const LonLatPoint& p) const;
};

// The primitive a click at picture pixel (x, y) selects: the last one in
// list order that has a vertex strictly inside the view and is hit by its
// kind; -1 when none.
int editorHit(std::span<const Primitive> figures, const HitView& view, int x, int y);

// A vehicle target of the hints: its picture pixel and its text.
struct VehicleTarget {
    int x = 0;
    int y = 0;
    QString text;
};

// The vehicle targets within 8 pixels of world pixel m (each marker's point
// is 8 pixels above its target), by their order among the vehicle targets.
std::vector<int> vehicleCandidates(std::span<const VehicleTarget> targets, qint64 originX,
                                   qint64 originY, const WorldPixel& m);

// The n-th entry (from 0) whose message code is 1; none when there are fewer.
std::optional<int> nthDrawnEntry(std::span<const AllObjectsPosition> positions, int n);

// The last polygon in list order whose vertices, rounded to whole pixels,
// contain world pixel m; -1 when none.
int wikiPolygonAt(std::span<const WikiPolygon> polygons, const WorldPixel& m);

// Whether a security-program event lies within 8 pixels of world pixel m.
bool halvornEventNear(std::span<const HalvornEventPlace> events, const WorldPixel& m, int zoom,
                      int baseMapType);

}  // namespace corvane
