#pragma once
// One vector object of the tile-cache overlays (the people's map and
// Wikimapia), as the readers make it.
#include <QPointF>
#include <QString>

#include <vector>

namespace corvane {

struct wik {
    // (x, y): longitude and latitude, or world pixels when converted.
    std::vector<QPointF> points;
    QString name;
    QString link;
    quint8 type = 0;  // 1 point, 2 line, 3 polygon, 0 anything else
    QString category;
};
using wiki_kml_p = std::vector<wik>;

// How one file was read: an error ends the file (the objects before it stay).
struct OverlayReadResult {
    bool ok = true;
    QString error;
};

}  // namespace corvane
