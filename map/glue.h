#pragma once
// Gluing the cached tiles of a rectangle of the map, at one zoom, into
// pictures: the plan (tile span, parts), the confirmation text, the names of
// the part files, one part painted through the tile painter with the vector
// layers over it, and the calibration corners of a part. The window asks,
// chooses the file and shows progress; everything else is here.
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

#include "map/ozi_map_file.h"
#include "map/map_layer.h"
#include "map/tile_painter.h"

namespace corvane {

class MapLayers;

struct GluePlan {
    int zoom = 1;
    int baseMapType = 1;
    int tx0 = 0;  // first tile column and row
    int ty0 = 0;
    int columns = 0;  // C, R: tiles across and down the area
    int rows = 0;
    int parts = 1;
    int rowsPerPart = 0;  // Rp

    int width() const { return columns * 256; }
    int partHeight() const { return rowsPerPart * 256; }
    // First tile row of part k (from 1).
    int partFirstRow(int k) const { return ty0 + (k - 1) * rowsPerPart; }
};

// The tiles between two corners (lon, lat) at `zoom`, in either order. With
// `fragments` the area is cut into parts of at most 400 tiles (whole rows);
// false when a corner cannot be placed on the map.
bool makeGluePlan(double lon1, double lat1, double lon2, double lat2, int zoom,
                  int baseMapType, bool fragments, GluePlan& plan);

// "Размер изображения составит<W>x<H> (<C>x<R>=<C*R>блоков). Приступить к склейке растра?"
QString glueQuestion(const GluePlan& plan);

// The picture of part k for the chosen file: the chosen name without its
// last character, k and ".jpg" ("F/map.jpg" -> "F/map.jp1.jpg"); its
// calibration file has the same name with ".map".
QString gluePartFile(const QString& chosen, int k);
QString gluePartMapFile(const QString& chosen, int k);

// The calibration corners of part k for a picture named `imageName`.
MapFileCorners gluePartCorners(const GluePlan& plan, int k, const QString& imageName);

// Whether a picture of the part's size can be held in memory.
bool gluePartFits(const GluePlan& plan);

// The slots the vector layers of a glued picture are drawn from, in order.
void drawGlueLayers(const MapLayers& layers, QPainter& painter, qint64 originX, qint64 originY,
                    QSize size, const LayerSwitches& on);

// The tile layers of a glued picture at `zoom`: the selected base map and
// the overlays that are on, in the gluing's order, each only where its
// cached file exists (no lower-zoom fallback, no data overlays).
TileLayers glueTileLayers(const Settings& settings, int zoom, bool showBlockNames);

// What a gluing run tells as it goes (progress, window messages, a stop).
class GlueProgress {
public:
    virtual ~GlueProgress() = default;
    // After every tile.
    virtual void tileDone() {}
    // After part k is saved; false stops the run.
    virtual bool partDone(int k)
    {
        (void)k;
        return true;
    }
};

// Paints part k: every tile through the painter (which must be set for the
// plan's zoom, with no lower-zoom fallback), then the vector layers with the
// picture's top-left world pixel as origin, telling `progress` (when given)
// after every tile. A null image when the picture could not be allocated.
QImage glueTilePart(const GluePlan& plan, int k, const TilePainter& painter,
                    const MapLayers* layers, const LayerSwitches& on,
                    GlueProgress* progress = nullptr);

// Saves a picture as JPEG of quality 100 through a save file.
bool saveGluedJpeg(const QImage& picture, const QString& path, QString* error = nullptr);

// Glues every part of a plan into the pictures of `chosen` (and their
// calibration files with `ozi`), telling `progress` (when given) after
// every tile and every saved part. False with `error` set when a picture could not be made or saved; the
// files written so far are in `written`.
struct GlueJob {
    GluePlan plan;
    QString chosen;
    bool ozi = false;
    const TilePainter* painter = nullptr;
    const MapLayers* layers = nullptr;
    LayerSwitches switches;
    GlueProgress* progress = nullptr;
};
bool glueAll(const GlueJob& job, QStringList* written, QString* error);

}  // namespace corvane
