#pragma once
// Paints one cell of the map: the base tile from the disk cache (or a
// lower-zoom tile stretched over it, or the placeholder), the raster
// overlays that are switched on in their fixed order, and the optional
// corner coordinates and block names. Tiles it lacks are reported to the
// caller, which queues them for download; cached data overlays (Wikimapia
// and people's-map objects, photo points) are handed over for parsing.
//
// A painter holds a snapshot of the layer switches and reads nothing else
// from shared state, so the map view and the background pre-render (on its
// own thread) use it alike. Given a decoding pool (the map view's), it
// decodes nothing itself: a file whose picture is not in memory yet is
// left out of the cell (a base tile's cell stays black) and drawn by the
// redraw that follows its decoding.
#include <QPoint>
#include <QString>

#include <functional>
#include <vector>

#include "map/decoded_tile_cache.h"
#include "map/tile_sources.h"
#include "shell/settings.h"

class QPainter;

namespace corvane {

// The two overlay orders: the map view's, and the background pre-render's
// (which leaves out the people's map and the data overlays).
enum class OverlayOrder { View, Prerender };

struct TileLayers {
    struct Overlay {
        const TileSource* source = nullptr;
        bool lowerZoom = false;    // a missing file gets the lower-zoom fallback
        bool data = false;         // an xml data file, not a picture
        bool photoPoints = false;  // the photo layer's points file beside the picture
    };

    int zoom = 1;
    int baseMapType = 1;
    const TileSource* base = nullptr;  // null: no base map (placeholder everywhere)
    bool baseLowerZoom = true;         // a missing base tile gets the lower-zoom fallback
    std::vector<Overlay> overlays;     // the ones switched on, in drawing order
    bool showGrid = false;             // corner coordinates (chGrad)
    bool showBlockNames = false;       // quadtree keys (chBlocks)
    quint8 coordFormat = 1;

    static TileLayers fromSettings(const Settings& settings, int zoom, OverlayOrder order,
                                   bool showBlockNames);
};

// Every overlay of an order with its fallback and data flags, switched on or not.
std::vector<TileLayers::Overlay> overlayOrder(OverlayOrder order);

// The base map of a base map number: 1 to 5 are the Google satellite.
const TileSource* baseSourceFor(int baseMapType);

// What a cell lacks.
enum class TileNeed {
    Base,          // the base map's tile
    Overlay,       // a raster overlay's tile
    PhotoPicture,  // the photo layer's picture
    PhotoPoints,   // the photo layer's points file
    Data,          // a data overlay's file (w3, y6)
};

// What a painted cell tells its caller; each does nothing by default.
class TileRequests {
public:
    virtual ~TileRequests() = default;
    // A tile file the cell lacks; `path` is where it belongs in the cache.
    virtual void missing(TileNeed need, const TileSource& source, int x, int y, int column, int row,
                         const QString& path)
    {
    }
    // A cached data file (w3, y6 or the photo points) to be parsed.
    virtual void dataFile(const TileSource& source, const QString& path) {}
};

class TileDecodePool;

class TilePainter {
public:
    // root: the data root with trailing '/'. decodes: where files not in
    // memory are decoded; null: here and now.
    TilePainter(DecodedTileCache& cache, QString root, TileLayers layers,
                TileDecodePool* decodes = nullptr);

    const TileLayers& layers() const { return layers_; }

    // Paints world tile (x, y) with its top-left corner at `at`; (column,
    // row) is its cell in the caller's grid. The cell is cleared first, so
    // a tile that fails to decode or has transparent parts never shows what
    // was there before (the map view relies on it: it does not fill the
    // cells of the world before they are painted).
    void paintCell(QPainter& canvas, QPoint at, int x, int y, int column, int row,
                   TileRequests* requests = nullptr) const;

    // Draws the nearest cached tile of `source` at most eight levels up,
    // stretched so that its part over tile (x, y) fills the cell. False when
    // there is none.
    // With a decoding pool, a tile found whose picture is still being
    // decoded counts as drawn and leaves the cell as it is. `cell` as in
    // paintCell.
    bool drawFromLowerZoom(QPainter& canvas, QPoint at, const TileSource& source, int x,
                           int y, QPoint cell = QPoint()) const;

    // The text of the tile's north-west corner: latitude, a blank, longitude.
    QString cornerText(int x, int y) const;

private:
    DecodedTileCache::Tile picture(const QString& path, QPoint cell) const;
    DecodedTileCache::Status drawFile(QPainter& canvas, QPoint at, const QString& path,
                                      bool clearFirst, QPoint cell) const;

    DecodedTileCache& cache_;
    QString root_;
    TileLayers layers_;
    TileDecodePool* decodes_ = nullptr;
};

}  // namespace corvane
