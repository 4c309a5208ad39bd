/*
 * Feeds two cached map overlays from one store to the map's layers and hover hints. At
 * redrawStarted the store is told that a new pass begins, and each overlayFileCached hands it one
 * file; the hover lists are then read from the store by kind. Stored area files also update the
 * category list, and a place chosen in the search panel moves the map. The connections hang on
 * context_, so that destroying it ends them together.
 */
#include "app/overlay_wiring.h"

#include <QDir>
#include <QFrame>

#include "app/map_wiring.h"
#include "app/map_wiring_areaload.h"
#include "app/map_wiring_tiletools.h"
#include "geo/people_map_reader.h"
#include "geo/windows/wiki_search_panel.h"
#include "shell/app.h"
#include "shell/windows/tform1.h"

namespace corvane {

OverlayWiring::OverlayWiring(App& app, TForm1& form, MapWiring& map, QString root)
    : app_(app),
      map_(map),
      root_(std::move(root)),
      peopleLayer_(store_, app.settings),
      wikiLayer_(store_, &map.objects.wikiPolygons),
      context_(std::make_unique<QObject>())
{
    QObject::connect(&map_.map, &MapRenderer::redrawStarted, context_.get(),
                     [this] { store_.redrawStarted(); });
    QObject::connect(&map_.map, &MapRenderer::overlayFileCached, context_.get(),
                     [this](const QString& code, const QString& path) {
                         const QString line =
                             store_.overlayFile(code, path, map_.map.curZoom, app_.settings.baseMapType);
                         if (!line.isEmpty())
                             app_.statusLog.Memo_Lines_Add(line);
                     });
    map_.map.layers.add(peopleLayer_);
    map_.map.layers.add(wikiLayer_);
    map_.hints.parts.overlays = this;
    // Every people's-map file the area download stores adds its categories.
    if (TileToolsWiring* tools = map_.tileTools())
        if (AreaLoadWiring* area = tools->areaLoad()) {
            // The closing slash limits the match to this directory: with root "/d/" the prefix is
            // "/d/cache/y6/", so "/d/cache/y60/a" does not match. Both sides go through cleanPath,
            // so that doubled slashes do not spoil the comparison.
            const QString y6 = QDir::cleanPath(root_ + QStringLiteral("cache/y6")) + QLatin1Char('/');
            QObject::connect(&area->download(), &AreaDownload::fileStored, context_.get(),
                             [this, y6](const QString& path) {
                                 if (QDir::cleanPath(path).startsWith(y6))
                                     getscat(path, typesFile());
                             });
        }
    // The name search in the floating panel paWiki.
    if (QFrame* host = form.layerOptionPanel(TForm1::LayerOptionPanel::Wiki)) {
        search_ = WikiSearchPanel::placeIn(*host, root_ + QStringLiteral("cache/"));
        QObject::connect(search_, &WikiSearchPanel::placeChosen, context_.get(),
                         [this](double lon, double lat, int zoom) {
                             // Centre and zoom are stored first, so that refresh_screen draws the
                             // new place at the zoom that came with it.
                             map_.map.curLon = lon;
                             map_.map.curLat = lat;
                             map_.map.curZoom = zoom;
                             map_.zoom.setLevelShown(zoom);
                             map_.zoom.chlevel();
                             map_.map.refresh_screen();
                         });
    }
}

OverlayWiring::~OverlayWiring()
{
    if (search_)
        search_->cancelSearch();
    // The connections go first: their lambdas use store_ and map_, and no signal may reach them
    // during the teardown below.
    context_.reset();
    // Cleared only while it still points here, so that a successor's pointer is kept.
    if (map_.hints.parts.overlays == this)
        map_.hints.parts.overlays = nullptr;
    // The layers are members, so the map must drop them before they are destroyed.
    map_.map.layers.remove(wikiLayer_);
    map_.map.layers.remove(peopleLayer_);
    map_.objects.wikiPolygons.clear();
}

WikiSearchPanel* OverlayWiring::searchPanel() const { return search_.data(); }

std::span<const HoverShape> OverlayWiring::wikiPolygons()
{
    return store_.hoverShapes(OverlayKind::Wiki);
}

std::span<const HoverShape> OverlayWiring::vectorOverlayObjects()
{
    return store_.hoverShapes(OverlayKind::People);
}

std::unique_ptr<OverlayWiring> wireOverlays(App& app, TForm1& form, MapWiring& map,
                                            const QString& root)
{
    return std::make_unique<OverlayWiring>(app, form, map, root);
}

}  // namespace corvane
