#pragma once
// The area download joined to the map: the page "Закачка" of the rasters
// panel (the area picked with the mouse, taken from the map centre or typed
// into the corner edits, the levels, the provider's layers), the rectangle
// on the map in slot Select3, and the run itself with its preview in the
// map area, its progress bar, level label and stop question.
//
// The run fetches at its own levels: the view's zoom is never switched.
#include <QPointer>
#include <QString>

#include <memory>

#include "map/area_download.h"
#include "map/mouse_interaction.h"
#include "map/pick_rect_layer.h"

class QLabel;
class QScrollArea;

namespace corvane {

class App;
class AreaLoadPreview;
class MapWiring;
class TileLoadPage;

// A corner edit's text: empty while the corner is not set.
QString cornerText(double v);

class AreaLoadWiring : public AreaDownloadAsk, public PickEdits {
public:
    AreaLoadWiring(App& app, MapWiring& map, const QString& root);
    ~AreaLoadWiring() override;
    AreaLoadWiring(const AreaLoadWiring&) = delete;
    AreaLoadWiring& operator=(const AreaLoadWiring&) = delete;

    TileLoadPage* page() const;
    AreaDownload& download() { return download_; }
    // The preview in the map area: the scroll box and its picture.
    QScrollArea* sbLoad() const;
    QLabel* imLoad() const;

    // btStartLoadClick: the download over the area after the right and the
    // question; btStopLoadClick: the stop request.
    void btStartLoadClick();
    void btStopLoadClick();
    // The tick box follows the mouse's picking boxes.
    void selectBoxChanged();

    // AreaDownloadAsk
    bool askStop() override;
    void showBrowser(const QString& url) override;
    // PickEdits: the corners as the mouse picked them.
    void setPickEdits(const QString& lat1, const QString& lon1, const QString& lat2,
                      const QString& lon2) override;

private:
    void wirePage();
    void wireRun();
    void showCorners();
    // edZLat1Change: the four edits read back into the corners.
    void cornerEdited();
    void showMap(bool on);

    App& app_;
    MapWiring& map_;
    QPointer<TileLoadPage> page_;
    QPointer<AreaLoadPreview> preview_;
    PickRectLayer loadLayer_;
    AreaDownload download_;
    bool scrollBarsShown_ = true;
};

}  // namespace corvane
