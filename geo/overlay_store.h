#pragma once
// The tile-cache overlays of the visible view: the people's-map objects
// (cache/y6) and the Wikimapia polygons (cache/w3). The map redraw hands
// over each visible tile's cached file; the parsed files are kept in a
// bounded cache keyed by the file (its layer, zoom and tile), read again
// only when the file was rewritten (size or modification time), and their
// points converted to world pixels once per zoom and projection.
//
// A file that does not read (a coordinate that is not a number, a damaged
// file) keeps the objects before the fault and gives one status line, once
// per version of the file, not at every redraw.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <list>
#include <memory>
#include <span>
#include <vector>

#include "geo/overlay_objects.h"
#include "geo/parsed_file_cache.h"
#include "map/map_hints.h"

namespace corvane {

enum class OverlayKind { People, Wiki };

class OverlayStore {
public:
    explicit OverlayStore(size_t capacity = 400);

    // A new redraw: the visible lists are emptied.
    void redrawStarted();
    // A visible tile's cached file of layer `code` ("y6" or "w3"); others
    // are ignored. Its objects join the visible list in world pixels of
    // `zoom` on the grid of `baseMapType`. Gives the status-log line for a
    // file that did not read to its end (once per version of the file),
    // else an empty text.
    QString overlayFile(const QString& code, const QString& path, int zoom, int baseMapType);

    // The visible objects, world pixels.
    const std::vector<const wik*>& visible(OverlayKind kind) const;
    // The same file by file: each list is shared and stays the same object
    // while its file, zoom and projection do (drawings may be kept by it).
    const std::vector<std::shared_ptr<const wiki_kml_p>>& visibleFiles(OverlayKind kind) const;
    // The same as hover shapes (built when first asked after a redraw).
    std::span<const HoverShape> hoverShapes(OverlayKind kind);

    // Files parsed so far (reads from disk), for checks.
    int parses() const { return files_.reads(); }
    size_t cachedFiles() const { return files_.size(); }

private:
    struct Converted {
        int zoom = 0;
        int baseMapType = 0;
        std::shared_ptr<const wiki_kml_p> objects;
    };
    struct Entry : ParsedFileKey {
        OverlayKind kind = OverlayKind::People;
        wiki_kml_p lonLat;
        std::vector<Converted> pixels;  // a few zooms
    };
    Entry* load(OverlayKind kind, const QString& path, QString* said);
    std::shared_ptr<const wiki_kml_p> converted(Entry& e, int zoom, int baseMapType);

    ParsedFileCache<Entry> files_;
    std::vector<const wik*> visible_[2];
    // Keeps the visible objects alive until the next redraw, whatever the
    // cache drops meanwhile.
    std::vector<std::shared_ptr<const wiki_kml_p>> keep_[2];
    std::vector<HoverShape> hover_[2];
    bool hoverBuilt_[2] = {false, false};
};

}  // namespace corvane
