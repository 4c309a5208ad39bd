#pragma once
// The tile-cache overlays joined to the map: the people's-map objects and
// the Wikimapia polygons of the visible tiles (read through one store at
// every redraw), their layers in slots Yandex6 and Wiki3, the hover hints'
// lists, the Wikimapia link click's polygons, the category list of every
// people's-map file the area download stores, and the Wikimapia name search
// in the panel paWiki.
#include <QPointer>
#include <QString>

#include <memory>

#include "geo/overlay_layers.h"
#include "geo/overlay_store.h"
#include "map/map_hints.h"

namespace corvane {

class App;
class MapWiring;
class TForm1;
class WikiSearchPanel;

class OverlayWiring : public HintOverlays {
public:
    // root: the data root with trailing '/'.
    OverlayWiring(App& app, TForm1& form, MapWiring& map, QString root);
    ~OverlayWiring() override;
    OverlayWiring(const OverlayWiring&) = delete;
    OverlayWiring& operator=(const OverlayWiring&) = delete;

    OverlayStore& store() { return store_; }
    WikiSearchPanel* searchPanel() const;

    // HintOverlays
    std::span<const HoverShape> wikiPolygons() override;
    std::span<const HoverShape> vectorOverlayObjects() override;

    // The category list of the people's map in the data root.
    QString typesFile() const { return root_ + QStringLiteral("types.txt"); }

private:
    App& app_;
    MapWiring& map_;
    QString root_;
    OverlayStore store_;
    PeopleMapLayer peopleLayer_;
    WikiLayer wikiLayer_;
    QPointer<WikiSearchPanel> search_;
    std::unique_ptr<QObject> context_;  // the connections' lifetime
};

std::unique_ptr<OverlayWiring> wireOverlays(App& app, TForm1& form, MapWiring& map,
                                            const QString& root);

}  // namespace corvane
