#pragma once
// The tile cache tools joined to the map: the page "Удаление" of the rasters
// panel (the deletion rectangle picked with the mouse or taken from the map
// centre, the chosen layers deleted over it at one level), and the popup
// menu's "Удалить выбранный блок" for the tile under the last click.
//
// The deletion works at its own level: the view's zoom is never switched,
// so timers, redraws and hints go on at the zoom they show.
#include <QPointer>
#include <QString>

#include <memory>

#include "map/area_deletion.h"
#include "map/mouse_interaction.h"
#include "map/pick_rect_layer.h"

namespace corvane {

class App;
class AreaLoadWiring;
class MapWiring;
class TileDeletePage;
class TForm1;

class TileToolsWiring {
public:
    TileToolsWiring(App& app, MapWiring& map, TForm1& form1, QString root);
    ~TileToolsWiring();
    TileToolsWiring(const TileToolsWiring&) = delete;
    TileToolsWiring& operator=(const TileToolsWiring&) = delete;

    TileDeletePage* deletePage() const;
    // The page "Закачка" and the area download.
    AreaLoadWiring* areaLoad() const { return areaLoad_.get(); }

    // AdvGlowButton41Click: the checked layers of the shown kind deleted over
    // the rectangle at spLevel3, after the question.
    void AdvGlowButton41Click();
    // CustomItem23Click: the tile under the last click deleted for every
    // layer that is on, after the question.
    void CustomItem23Click();
    // itCopyLinkClick: the links window filled for the last click at the
    // view's zoom and shown modally.
    void itCopyLinkClick();
    // The tick boxes follow the mouse's picking boxes.
    void selectBoxChanged();

private:
    // The corner edits of one picking tool (shown only, never read back).
    class CornerEdits : public PickEdits {
    public:
        explicit CornerEdits(TileToolsWiring& owner, PickTool tool) : owner_(owner), tool_(tool) {}
        void setPickEdits(const QString& lat1, const QString& lon1, const QString& lat2,
                          const QString& lon2) override;

    private:
        TileToolsWiring& owner_;
        PickTool tool_;
    };

    // The deletion's question and progress on the page and the balloon.
    class DeletionSide;

    void wireDeletePage();
    // The browser window fetches through the map's client; its "Прервать"
    // sets the manual downloads' break flag.
    void wireBrowser();
    void showDeleteCorners();

    App& app_;
    MapWiring& map_;
    QPointer<TForm1> form1_;
    QString root_;
    QPointer<TileDeletePage> deletePage_;
    CornerEdits deleteEdits_{*this, kDeletePick};
    PickRectLayer deleteLayer_;
    AreaDeletion deletion_;
    std::unique_ptr<AreaLoadWiring> areaLoad_;
};

}  // namespace corvane
