#pragma once
// The bookmark layer of the map (refresh_bookmarks): every bookmark of the
// tree that is shown (checked while only the selected are shown, or all),
// drawn from the node data alone: a photo mark, a road sign of the 16- or
// 32-pixel set centred on its point, a web camera, or a plain flag; then,
// with bookmarkLabels, the name in a six-corner callout (draw_bookmark_label).
// Nothing is drawn while the bookmarks panel is closed (its button up).
#include "geo/bookmark_tree.h"
#include "map/map_layer.h"

#include <QImage>

class QPainter;

namespace corvane {

struct Settings;

// The road-sign pictures: sign `index` of group 0..7 in the set of `size`
// pixels (64, 32 or 16, the larger side). Null when there is none.
class SignPictures {
public:
    virtual ~SignPictures() = default;
    virtual QImage sign(int group, int index, int size) const = 0;
};

// The size of the set the layer draws at a zoom: 16 up to zoom 16, 32 above.
int signSetSize(int zoom);

// One label: its callout points at the bookmark's screen point (x, y).
void draw_bookmark_label(QPainter& canvas, const QString& text, int x, int y);

class BookmarkLayer : public MapLayer {
public:
    // `zoom` is the map's current zoom (curZoom), read at every draw.
    BookmarkLayer(const BookmarkTree& tree, const Settings& settings, const int& zoom);

    // The road-sign pictures; without them signs are not drawn.
    const SignPictures* signs = nullptr;

    // Draws onto the canvas whose top-left corner is world pixel (left, top).
    void refresh_bookmarks(QPainter& canvas, qint64 left, qint64 top);
    void draw(const LayerCanvas& c) override { refresh_bookmarks(c.painter, c.originX, c.originY); }

private:
    const BookmarkTree& tree_;
    const Settings& settings_;
    const int& zoom_;
};

}  // namespace corvane
