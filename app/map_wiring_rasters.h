#pragma once
// The rasters panel joined to the map: the glue area's corners with the
// mouse's picking box, the gluing of pictures with their calibration files,
// the list of user rasters with their outlines on the map, and the cutting
// of the checked rasters into the tiles of layer "us".
//
// Gluing and cutting hold the main thread and let window messages run
// between tiles: the view's zoom and the database connection are left alone
// all the while (both work at explicit zooms), so timers, redraws and the
// intake go on as usual.
#include <QPointer>
#include <QRgb>

#include <functional>
#include <vector>

#include "map/area_gluer.h"
#include "map/mouse_interaction.h"
#include "map/ozi_map_file.h"
#include "map/raster_cut_window.h"
#include "map/raster_outlines.h"
#include "map/user_rasters.h"
#include "map/windows/raster_cut_events.h"
#include "shell/startup_parts.h"

namespace corvane {

class App;
class MapWiring;
class RastersPanel;
class TForm1;

class RastersWiring : public RasterCutWindow, public PickEdits, public StartupRasters {
public:
    // Builds the panel's pages into Form1's paGlue, registers the outlines
    // layer and the glue box's corner edits with the map.
    RastersWiring(App& app, MapWiring& map, TForm1& form1, QString root);
    ~RastersWiring() override;
    RastersWiring(const RastersWiring&) = delete;
    RastersWiring& operator=(const RastersWiring&) = delete;

    RastersPanel* panel() const;

    // "Склеить и сохранить растр".
    void TeButton22Click();
    // The corners into the edits, and the edits into the corners.
    void showCorners();
    void edPlat1Change();
    // chSelect follows the mouse's glue box (another area tool or a
    // navigation button cleared it).
    void selectBoxChanged();
    // lock_rastrs: the panel open, pinned, and the map redrawn.
    void lock_rastrs();
    // The folder chosen: the list of its calibration files.
    void loadFolder(const QString& folder);
    void look_rastr();
    void btCalcAllClick();
    // The outlines follow the list.
    void refreshOutlines();
    // The key colour of the cutting "С прозрачностью" with "Пользовательский
    // цвет" (opaque); a new one repaints the sample.
    QRgb rasterKeyColour() const { return rasterKeyColour_; }
    void setRasterKeyColour(QRgb colour);
    // StartupRasters: the sample imColorAlpha filled with the key colour.
    void refresh_user_color_alpha() override;
    bool cutting() const { return rasters_.running() != nullptr; }
    const std::vector<RasterEntry>& rasterMaps() const { return rasters_.entries(); }

    // PickEdits: the glue box picked with the mouse.
    void setPickEdits(const QString& lat1, const QString& lon1, const QString& lat2,
                      const QString& lon2) override;

    // RasterCutWindow
    void cutRunning(bool on) override;
    void showRaster(const QString& path) override;
    bool rasterCut(int line) override;
    void addLine(const QString& line) override;
    void setLastLine(const QString& line) override;
    void problem(const QString& line) override;
    void tileProgress(int done, int max) override;
    void processEvents() override;
    void waitPaused() override;

    bool glueBreak = false;
    // The save dialog of the gluing: the chosen file, empty when cancelled
    // (tests answer it here; unset, the file dialog asks).
    std::function<QString(const QString& startFolder)> saveDialog;

private:
    // The gluing's questions and progress on the panel, the frame and the
    // message balloon.
    class GlueSide;

    void wirePanel();
    void wireCutPage();
    void chooseFolder();
    // The pin button shows whether the panel is pinned.
    void showPinned();

    App& app_;
    MapWiring& map_;
    QPointer<TForm1> form1_;
    QString root_;
    QPointer<RastersPanel> panel_;
    UserRasters rasters_;
    AreaGluer gluer_;
    RasterOutlinesLayer outlinesLayer_;
    QRgb rasterKeyColour_ = qRgba(255, 255, 255, 255);
    RasterCutEvents cutEvents_;
};

}  // namespace corvane
