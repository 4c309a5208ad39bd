/*
 * Turns cached overlay files into the object lists that layers draw and hover look-ups use. A
 * redraw starts with redrawStarted, then overlayFile runs for each tile: it finds or parses the
 * file, converts its points for the zoom and projection, and appends pointers to the visible list.
 * Those raw pointers are valid because keep_ shares ownership of the lists, so none may be used
 * after the next redrawStarted.
 */
#include "geo/overlay_store.h"

#include "geo/people_map_reader.h"
#include "geo/wiki_reader.h"
#include "map/projection.h"

namespace corvane {

namespace {

int slot(OverlayKind kind) { return kind == OverlayKind::People ? 0 : 1; }

constexpr size_t kZoomsPerFile = 3;

}  // namespace

OverlayStore::OverlayStore(size_t capacity) : files_(capacity) {}

void OverlayStore::redrawStarted()
{
    keep_[0].clear();
    keep_[1].clear();
    for (int i = 0; i < 2; ++i) {
        visible_[i].clear();
        hover_[i].clear();
        hoverBuilt_[i] = false;
    }
}

// The entry belongs to the cache and a later look-up may drop it, so use it at once. *said changes
// only when a fault is told.
OverlayStore::Entry* OverlayStore::load(OverlayKind kind, const QString& path, QString* said)
{
    return files_.get(
        path,
        [&](Entry& e) {
            e.kind = kind;
            const OverlayReadResult r = kind == OverlayKind::People ? parse_yandex_file(path, false, 0, 0, e.lonLat)
                                                                    : parse_wiki_file(path, false, 0, 0, e.lonLat);
            return r.ok ? QString() : r.error;
        },
        [said](const QString& file, const QString& fault) {
            *said = QStringLiteral("Файл слоя не прочитан до конца: ") + file + QStringLiteral(" (") + fault
                    + QLatin1Char(')');
        });
}

// At most three conversions stay per file, and the oldest made goes first, even if just used:
// after zooms 10, 11 and 12, zoom 13 drops 10.
std::shared_ptr<const wiki_kml_p> OverlayStore::converted(Entry& e, int zoom, int baseMapType)
{
    for (Converted& c : e.pixels)
        if (c.zoom == zoom && c.baseMapType == baseMapType)
            return c.objects;
    if (e.pixels.size() >= kZoomsPerFile)
        e.pixels.erase(e.pixels.begin());
    // Works on a copy, since lonLat must stay in degrees for the next zoom.
    auto objects = std::make_shared<wiki_kml_p>(e.lonLat);
    for (wik& w : *objects)
        for (QPointF& p : w.points) {
            WorldPixel px;
            calc_xy(p.x(), p.y(), zoom, baseMapType, px);
            p = QPointF(double(px.x), double(px.y));
        }
    Converted c;
    c.zoom = zoom;
    c.baseMapType = baseMapType;
    c.objects = std::move(objects);
    e.pixels.push_back(std::move(c));
    return e.pixels.back().objects;
}

QString OverlayStore::overlayFile(const QString& code, const QString& path, int zoom, int baseMapType)
{
    OverlayKind kind;
    if (code == QLatin1String("y6"))
        kind = OverlayKind::People;
    else if (code == QLatin1String("w3"))
        kind = OverlayKind::Wiki;
    else
        return {};
    QString said;
    Entry* e = load(kind, path, &said);
    if (!e)
        return said;
    const int k = slot(kind);
    std::shared_ptr<const wiki_kml_p> objects = converted(*e, zoom, baseMapType);
    // These point into the shared vector's elements; moving the shared pointer below does not move
    // them.
    for (const wik& w : *objects)
        visible_[k].push_back(&w);
    keep_[k].push_back(std::move(objects));
    // Shapes built before this file joined would lack its objects.
    hoverBuilt_[k] = false;
    return said;
}

const std::vector<const wik*>& OverlayStore::visible(OverlayKind kind) const
{
    return visible_[slot(kind)];
}

const std::vector<std::shared_ptr<const wiki_kml_p>>& OverlayStore::visibleFiles(OverlayKind kind) const
{
    return keep_[slot(kind)];
}

std::span<const HoverShape> OverlayStore::hoverShapes(OverlayKind kind)
{
    const int k = slot(kind);
    if (!hoverBuilt_[k]) {
        hover_[k].clear();
        hover_[k].reserve(visible_[k].size());
        for (const wik* w : visible_[k]) {
            HoverShape s;
            // Wikimapia objects count as polygons whatever type was read, matching how they are
            // drawn.
            s.type = kind == OverlayKind::Wiki ? 3 : w->type;
            s.vertices = w->points;
            s.name = w->name;
            s.text2 = kind == OverlayKind::People ? w->category : w->link;
            hover_[k].push_back(std::move(s));
        }
        hoverBuilt_[k] = true;
    }
    return hover_[k];
}

}  // namespace corvane
