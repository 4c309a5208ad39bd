#pragma once
// The tile-cache overlays as map layers: refresh_yandex6 (the people's-map
// objects, slot Yandex6) and refresh_wiki3 (the Wikimapia polygons, slot
// Wiki3), both drawn from the overlay store's visible lists.
#include <QImage>

#include <memory>
#include <vector>

#include "geo/overlay_store.h"
#include "map/map_layer.h"

namespace corvane {

struct Settings;
struct WikiPolygon;

// The 11 x 11 marker of a point object.
const QImage& peopleMapPointMarker();

// Draws each visible file's objects once into a picture of their own and
// puts the kept pictures on the map at every redraw: thousands of short
// wide anti-aliased strokes are drawn when a file, zoom or projection is
// new, not at every paint.
class PeopleMapLayer : public MapLayer {
public:
    PeopleMapLayer(OverlayStore& store, const Settings& settings);
    void draw(const LayerCanvas& c) override;

    // Pictures drawn so far (checks).
    int picturesDrawn() const { return drawn_; }

private:
    struct Picture {
        std::weak_ptr<const wiki_kml_p> source;
        QImage image;
        qint64 x = 0;  // world pixel of the picture's top-left corner
        qint64 y = 0;
        bool direct = false;  // too large for a picture: drawn each time
    };
    OverlayStore& store_;
    const Settings& settings_;
    std::vector<Picture> pictures_;
    int drawn_ = 0;
};

class WikiLayer : public MapLayer {
public:
    // `linkTargets` (may be null) receives the polygons drawn, for the link
    // click of the object tools.
    WikiLayer(OverlayStore& store, std::vector<WikiPolygon>* linkTargets);
    void draw(const LayerCanvas& c) override;

private:
    OverlayStore& store_;
    std::vector<WikiPolygon>* linkTargets_;
};

// refresh_yandex6 and refresh_wiki3 on any canvas whose top-left corner is
// world pixel (originX, originY).
void refresh_yandex6(QPainter& canvas, const std::vector<const wik*>& objects,
                     const Settings& settings, qint64 originX, qint64 originY);
void refresh_wiki3(QPainter& canvas, const std::vector<const wik*>& objects, qint64 originX,
                   qint64 originY);

}  // namespace corvane
