#pragma once
// The selected object's track on the map of one run: the selection with its
// point list in the "SAT-данные" panel, the period pickers, the track,
// stop, parking and car layers over the map, the tracking and lamp timers
// with their overlay, and the data-source buttons (the automatic-tracking
// switch that the start-up's "-at" presses, and the tracker server button
// whose server feeds data-source mode 3).
//
// What other subsystems own reaches the track through `Sources`: the
// connection of the selection's worker, the tracked objects, the tracker
// server's busy flag. The chosen object is the one of the objects tree
// `cbObjects` (ObjectsWiring puts it into the frame).
#include "analysis/stops.h"
#include "app/com_port_wiring.h"
#include "app/intake_objects_adapter.h"
#include "app/run_data.h"
#include "data/connection.h"
#include "intake/tracker_server.h"
#include "intake/windows/source_mode_buttons.h"
#include "intake/windows/tracker_server_button.h"
#include "map/map_hints.h"
#include "map/zoom_control.h"
#include "monitor/track_monitor.h"
#include "monitor/track_player.h"
#include "monitor/windows/lamp_globe.h"
#include "monitor/windows/lamp_overlay.h"
#include "monitor/windows/lamp_wiring.h"
#include "monitor/windows/period_pickers.h"
#include "monitor/windows/point_list_panel.h"
#include "shell/seams.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <memory>

namespace corvane {

class App;
class DataModule;
class DatabaseConnection;
class MapWiring;
class Objects;
class PlayerWiring;
class Program;
class TForm1;

class MonitorWiring : public TrackingReload,
                      public LampTrack,
                      public TrackMonitorHost,
                      public ZoomLamps,
                      public HintTrack {
public:
    struct Sources {
        // The connections and the data steps (none: no connection, the COM
        // port's rows fail and are said in the status log, the steps do
        // nothing).
        std::shared_ptr<RunData> data;
        // The tracked objects (none: no object can be chosen).
        Objects* objects = nullptr;
        // The tracker server's `tcpBusy` (none: the flag of the server of
        // `trackerServer`).
        TrackerBusyFlag* trackerBusy = nullptr;
        // The remote database that modes 0 and 4 test when tracking starts
        // (none: those modes do not connect).
        DataModule* remote = nullptr;
        // The shutdown that closes the COM port (none: it closes with the wiring).
        Shutdown* shutdown = nullptr;
    };

    MonitorWiring(App& app, TForm1& form, MapWiring& map, Sources given);
    ~MonitorWiring() override;
    MonitorWiring(const MonitorWiring&) = delete;
    MonitorWiring& operator=(const MonitorWiring&) = delete;

    SourceModeButtons sources;
    TrackerServerButton trackerServer;
    TrackMonitor monitor;
    StopMarksLayer stopMarks;
    LampWiring lamps;
    // The track player of the selection, in the player bar under the map.
    TrackPlayer player;

    PointListPanel* panel() const { return panel_; }
    // The COM port of modes 2 and 5.
    ComPortWiring& comPort() { return *comPort_; }
    // The tracked objects as the decoders see them (none without objects).
    IntakeObjectsAdapter* intakeObjects() const { return intakeObjects_.get(); }
    PeriodPickers* pickers() const { return pickers_.get(); }

    // get_select_object: the position in allObjects of the object chosen
    // in the objects tree, -1 when none (or no tree is there).
    int selectedObject() const override;

    // TrackingReload: the tracking timer's reload.
    void reset_time() override;
    void reset_alarm() override;
    void preselectNewData() override;
    int load_from_server() override;
    void refresh_control_points(bool restart) override;
    void pickUpNewObjects() override;
    void selectTrack() override;
    void refresh_alarm() override;
    void refresh_scr() override;
    void checkFirstPosition() override;
    void btLookClick() override;
    void refresh_screen() override;
    // refresh_all: the all-vehicles layer is drawn with the map.
    void refresh_all();

    // TrackMonitorHost: the objects, the map and the main window as the
    // track asks for them (refresh_screen and selectedObject above).
    qint32 idObj(int index) override;
    std::optional<TrackObjectInfo> objectInfo(int index) override;
    std::optional<int> simProfileId(qint32 idObj, int sim) override;
    QString messageText(const TrackPoint& p) override;
    bool objectPickerEnabled() override;
    int filterPreset(int index) override;
    ConnectionParams connection() override;
    std::shared_ptr<const StopsDetection> stops() override;
    void centreOn(double lon, double lat) override;
    std::pair<double, double> currentPoint() override;
    // zoom (curZoom) is LampTrack's too, below.
    int baseMapType() override;
    // The car picture's hint item (refresh_car with the hint flag). A new
    // item is drawn after the hints were built for that picture, so they
    // are built again for it.
    void addHint(const CarHint& hint) override;
    void setTimeText(const QString& text) override;
    void setCountText(const QString& text) override;
    void setPickerText(const QString& text) override;
    void refresh_fuel_level() override;
    void refresh_speedometer() override;
    void processing(bool on) override;
    void showError(const QString& title, const QString& text) override;
    void status(const QString& line) override;
    void objectChanging(int index) override;

    // ZoomLamps: the lamp timer stopped while the zoom animates.
    void lampsTimer(bool running) override;

    // LampTrack: the processing box, the checked positions, the car, the
    // zoom and the clock as the lamp tick reads them.
    bool processingShown() override;
    QString processingText() override;
    QRect processingBox() override;
    QVector<GeoPoint> checkedPositions() override;
    std::optional<GeoPoint> carPosition() override;
    int carPictureSet() override;
    int zoom() override;
    double nowLocal() override;
    double toLocal(double stored) override;

    // btSelectClick from the main window: the pickers' period, then the
    // selection (queued while one runs).
    void btSelectClick();
    // The selection run to its end, for the callers that go on with its
    // outcome at once (the downloads, the other subsystems' seams). It
    // waits in the controller's waitIdle: one nested event loop woken by the
    // controller's finish signal, no polling. The tracking reload does not
    // wait: it goes on from selectTrack's report.
    void selectAndWait();
    // "Настройки SAT": the track display settings, modally, for a user with
    // the right to change them.
    void AdvGlowButton7Click();
    // btFilterGpsClick: the filter switch follows the button, the settings
    // are saved and the selection reloaded, filtered or not.
    void btFilterGpsClick(bool down);

    // HintTrack: the selection's track points; a click toggles a point's tick.
    int trackCount() override;
    bool trackPoint(int index, HintTrackPoint& out, bool withValues) override;
    void toggleTrackPoint(int trackIndex) override;
    // The hints' HintObject: the header of the object chosen in the
    // objects tree.
    std::optional<SelectedObjectHeader> selectedHeader() const;

private:
    struct ObjectPart : HintObject {
        explicit ObjectPart(MonitorWiring& owner) : owner_(owner) {}
        std::optional<SelectedObjectHeader> selectedObject() override { return owner_.selectedHeader(); }
        MonitorWiring& owner_;
    };
    ObjectPart objectPart_{*this};

    // The selection other subsystems start or move.
    struct SelectionPart : MonitorSelection {
        explicit SelectionPart(MonitorWiring& owner) : owner_(owner) {}
        void btSelectClick() override { owner_.selectAndWait(); }
        void reset_time() override { owner_.reset_time(); }
        MonitorWiring& owner_;
    };
    SelectionPart selectionPart_{*this};

    // What the data-source modes ask of the program.
    struct ModesPart : SourceModesHost {
        explicit ModesPart(MonitorWiring& owner) : owner_(owner) {}
        void connect_remote(LinkState& link, bool autoTracking) override;
        void disconnect_remote() override;
        bool trackerServerActive() override;
        void preselectNewData() override { owner_.preselectNewData(); }
        void reset_time() override { owner_.reset_time(); }
        void reset_alarm() override { owner_.reset_alarm(); }
        void refresh_all() override { owner_.refresh_all(); }
        void btSelectClick() override { owner_.selectAndWait(); }
        void refresh_alarm() override { owner_.refresh_alarm(); }
        void refresh_scr() override { owner_.refresh_scr(); }
        MonitorWiring& owner_;
    };
    ModesPart modesPart_{*this};

    void hookMonitor();
    void hookTracking();
    void hookLamps();
    // The track's points, parkings and stops as hint targets of the map;
    // a click on a point toggles its entry.
    void hookHints();
    void placeControls();
    // paGPSCaptionBtnClick's effects on the frame and the map.
    void paGPSPinned(bool pinned);

    App& app_;
    QPointer<TForm1> form_;
    MapWiring& map_;
    Sources sources_;
    std::unique_ptr<IntakeObjectsAdapter> intakeObjects_;
    std::unique_ptr<ComPortWiring> comPort_;
    QPointer<PointListPanel> panel_;
    std::unique_ptr<PeriodPickers> pickers_;
    bool processing_ = false;
    // The hint item of the car picture at the last position before the
    // period, as the last full redraw made it; none after a selection.
    std::optional<CarHint> carHint_;
    // The parkings, stops and the car picture's item as hint records.
    std::unique_ptr<HintRecords<HintStandstill>> parkingHints_;
    std::unique_ptr<HintRecords<HintStandstill>> stopHints_;
    std::unique_ptr<HintRecords<HintItem>> itemHints_;
    std::unique_ptr<PlayerWiring> playerWiring_;
};

// The track of the run over the program's data module and objects.
std::unique_ptr<MonitorWiring> wireMonitor(App& app, TForm1& form1, MapWiring& map, Program& program);

}  // namespace corvane
