#pragma once
// User raster maps: a scanned or glued picture with its calibration file is
// cut into the tiles of the overlay "us" at a range of zooms. Everything
// runs at explicit zooms and leaves the view's zoom and the database alone;
// the window shows the message lines and progress and answers pause and
// break through the observer.
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

#include "map/ozi_map_file.h"

namespace corvane {

class DecodedTileCache;

// Pieces a raster is cut into along one direction: the map span (the tile
// span in pixels) decides first; only when it needs no split does the
// picture's own size count (1, 2, 4, 6 ...; 2000 pixels stay whole).
int rasterPieces(qint64 span, int imageSize);

// The rotation of a raster in degrees: from the pixels of corners 1 and 4 at
// zoom 17, arccos(|dy| / distance), negative when corner 1 lies west of
// corner 4. NaN when the two corners fall on one pixel.
double rasterAngle(const crd_map& map, int baseMapType);

struct GeoRect {
    double west = 0;
    double north = 0;
    double east = 0;
    double south = 0;
};
// The rectangle the (rotated) raster covers.
GeoRect rasterRect(const crd_map& map, double angle);

// The colour the four corner pixels share most (top-left, bottom-left,
// top-right, bottom-right; the first on a tie).
QRgb autoKeyColour(const QImage& image);
// The picture as ARGB32 with every pixel of exactly the key colour cleared.
QImage applyColourKey(const QImage& image, QRgb key);
// The picture rotated clockwise by `angle` degrees about its top-left corner
// into its bounding picture (transparent around).
QImage rotateRaster(const QImage& image, double angle);

// Reads a raster picture; large scans are allowed up to the allocation
// limit. A null image with `error` set when it cannot be read.
QImage loadRasterImage(const QString& path, QString* error);
// The allocation limit for raster pictures, in megabytes.
inline constexpr int kRasterAllocationLimitMb = 2048;

// One line of the rasters list: the .map file's name and what it gives.
struct RasterEntry {
    QString fileName;
    crd_map map;
};
// Every usable .map file of a folder, by name. Files that do not parse,
// whose picture is missing or whose corners 1 and 4 coincide are left out;
// each gets a line in `problems`.
std::vector<RasterEntry> readRasterFolder(const QString& folder, int baseMapType,
                                          QStringList* problems = nullptr);

// What the cutting tells the window, and asks it.
class RasterCutObserver {
public:
    virtual ~RasterCutObserver() = default;
    virtual void addLine(const QString& line) = 0;
    virtual void setLastLine(const QString& line) = 0;
    // A raster or tile that failed and is skipped (the run goes on): a line
    // of the list that the status log gets too.
    virtual void problem(const QString& line) { addLine(line); }
    // Tiles of the current piece: done of max (max 0 hides the bar).
    virtual void tileProgress(int done, int max) { Q_UNUSED(done); Q_UNUSED(max); }
    // Lets the window handle its events (the pause and break buttons).
    virtual void processEvents() {}
    // Called in a loop while the run is paused.
    virtual void waitPaused() { processEvents(); }
};

enum class RasterTransparency { None, Auto, User };

struct RasterCutOptions {
    QString root;  // the data root with trailing '/'
    int zoomFrom = 11;
    int zoomTo = 15;
    int baseMapType = 1;
    RasterTransparency transparency = RasterTransparency::None;
    QRgb userKey = qRgba(255, 255, 255, 255);
    bool glue = false;  // chGlue: merge with tiles made before this run
};

enum class RasterRunState { Running = 0, Paused = 1, Break = 2 };

class RasterCutter {
public:
    RasterCutter(DecodedTileCache* cache, RasterCutOptions options, RasterCutObserver& observer);

    // Cuts one raster at every zoom of the range. False when the run was
    // broken; a raster that cannot be read is reported and skipped (true).
    bool cutRaster(const crd_map& map);
    // Cuts one piece (a picture over a rectangle) at zoom z; false on break.
    bool calc_rastr(const QImage& piece, const GeoRect& rect, int z, const QRgb* key);

    // Pause and break (the buttons).
    RasterRunState state() const { return state_; }
    void setState(RasterRunState s) { state_ = s; }
    // Pause when running, run on otherwise.
    void togglePause();

    // Tile files written by this run (all rasters).
    const QStringList& written() const { return written_; }

private:
    bool cutZoom(const QImage& image, const GeoRect& rect, int z, const QRgb* key);
    bool saveTile(const QString& path, QImage tile);

    DecodedTileCache* cache_;
    RasterCutOptions options_;
    RasterCutObserver& observer_;
    RasterRunState state_ = RasterRunState::Running;
    QSet<QString> writtenThisRaster_;
    QStringList written_;
    QSet<QString> writtenSet_;  // the same, for look-ups
};

}  // namespace corvane
