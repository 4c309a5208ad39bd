#pragma once
// Deleting tiles from the cache so that the next redraw fetches them again:
// the chosen layers of one provider over a rectangle at one level (the page
// "Удаление" of the rasters panel), and the tile under the last click for
// every layer that is on (the map's context menu). Only tile files of the
// named layers are touched; the photo points beside the photo overlay's
// pictures and the user rasters are never deleted. Every deleted file is
// also dropped from the decoded-tile cache, so no redraw shows it again.
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "map/mouse_interaction.h"
#include "shell/progress_sink.h"
#include "shell/settings.h"

namespace corvane {

class DecodedTileCache;

// One provider of the area pages (the page's Tag): its projection family
// and its layers (check box, cache code) in the order their files are
// visited. The two pages with Tag 7 are one kind.
struct AreaKind {
    int tag = 0;
    quint8 family = 0;  // kSphericalMercator or kEllipsoidalMercator
    std::vector<std::pair<const char*, const char*>> layers;
};
const std::vector<AreaKind>& areaKinds();
const AreaKind* areaKindByTag(int tag);

// The tiles of a rectangle at one level: from (x0, y0), columns x rows.
struct TileRect {
    int x0 = 0;
    int y0 = 0;
    int columns = 0;
    int rows = 0;
    qint64 count() const { return qint64(columns) * rows; }
};

// The tile range between two corners at `zoom` on the family's grid: from
// the smaller to the larger column and row, each count limited to the tiles
// per side. False when a corner is not set or the level is outside 1..24.
bool areaTileRect(LonLat corner1, LonLat corner2, int zoom, quint8 family, TileRect& rect);

// The confirmation of the deletion over the rectangle.
QString deletionQuestionTitle();
QString deletionQuestionText(int columns, int rows, int layers);
// The confirmation of the clicked tile's deletion.
QString clickedTileQuestionTitle();
QString clickedTileQuestionText();

// The Google overlays are deleted over a rectangle only below this level.
inline constexpr int kGoogleOverlayDeleteLimit = 19;

// The layers of the clicked tile's deletion, in their order.
const QStringList& clickedTileOrder();

// What a deletion over a rectangle tells after every visited file, and
// asks then.
class AreaDeletionProgress : public ProgressSink {
public:
    // Asked right after every visited file's progress; false ends the run
    // there, before the next file.
    virtual bool goOn() = 0;
};

class TileCacheDeletion {
public:
    // root: the data root with trailing '/'; decoded may be null.
    TileCacheDeletion(QString root, DecodedTileCache* decoded);

    // Deletes the files of the checked layers (cache codes of the kind) over
    // the rectangle at `zoom`, row by row from the top, column by column
    // from the left. `progress` (when given) hears after every visited file
    // (deleted or absent) the count so far, of the rectangle's tiles times
    // the checked codes; window messages run there, and a "no" from its
    // goOn() ends the run before the next file. Returns the number of files
    // deleted.
    int deleteArea(const AreaKind& kind, const QStringList& checkedCodes, const TileRect& rect,
                   int zoom, AreaDeletionProgress* progress = nullptr);

    // Deletes the tile under (lon, lat) at `zoom` of every layer that is on
    // (each on its own grid). Returns the number of files deleted.
    int deleteClickedTile(const Settings& settings, double lon, double lat, int zoom);

private:
    bool removeFile(const QString& path);

    QString root_;
    DecodedTileCache* decoded_;
};

}  // namespace corvane
