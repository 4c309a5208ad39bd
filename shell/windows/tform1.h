#pragma once
// The main window `Form1`: the frame around every view of the program. A
// ribbon of three tool pages across the top (collapsible), the application
// menu and the quick-access buttons, a tab strip of nine dock panels on the
// left, the map area in the middle with its floating panels, the player bar
// and the status bar of seven panels at the bottom. The frame owns no timer:
// each timer lives with the class whose work it does.
//
// Creating the window (FormCreate) installs the application-wide exception
// handler and the wheel filter and registers the window as the App's Frame.
//
// The implementation is split by concern: tform1.cpp (creation, show,
// close, resize), tform1_ribbon.cpp (ribbon, quick access, menu),
// tform1_panels.cpp (dock and floating panels), tform1_status.cpp (status
// bar, break button, control lock).
#include "shell/data_source.h"
#include "shell/frame.h"

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QSize>

#include <array>

#include <vector>

class QAction;
class QComboBox;
class QDateEdit;
class QDockWidget;
class QFrame;
class QGroupBox;
class QListView;
class QMenu;
class QTabWidget;
class QTableWidget;
class QTimeEdit;
class QToolButton;

namespace corvane {

class App;
struct Settings;
class ErrorPanel;
class Ribbon;
class StatusPanels;
class WheelFilter;

class TForm1 : public QMainWindow, public Frame {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 1016;
    static constexpr int kMinHeight = 500;
    static constexpr int kClientWidth = 1016;
    static constexpr int kClientHeight = 686;

    explicit TForm1(App& app, QWidget* parent = nullptr);
    ~TForm1() override;

    App& app() const { return app_; }

    // The version field; the update check compares it.
    QString version;

    // -- ribbon handlers --
    void btCollapsClick();
    void btExpandClick();
    void btCollapsMouseUp();
    void btExpandMouseUp();
    void MainPagerChange(int index);
    // Options dialog: the whole dialog, or the page `tag` (0..5) of it.
    void PrMenuMenuItems0Click();
    void PrMenuMenuItems0SubItems0Click(int tag);
    void PrMenuMenuItems1Click();  // administration
    void PrMenuMenuItems2Click();  // about box
    void PrMenuMenuItems3Click();  // close the main window
    void AdvGlowButton56Click();   // show the error panel

    // -- dock panels --
    // Opens or closes a dock panel: its tab, its button(s), its open flag.
    void setPanelOpen(QWidget* panel, bool open);
    bool isPanelOpen(QWidget* panel) const;
    // The dock panel "Растры" (paGlue): the map's rasters pages go in it.
    QWidget& rastersPanel() const { return *paGlue; }
    // The dock panel "Тревожные" (paAlarm): the alarm list goes in it.
    QWidget& alarmsPanel() const { return *paAlarm; }
    // Puts the alarm list into paAlarm (with the usual layout margins).
    void placeAlarms(QWidget* contents);
    // The dock panel "Редактор" (paGrObjects) and its button btEditor: the
    // primitives editor goes in it.
    QWidget& editorPanel() const { return *paGrObjects; }
    QToolButton& editorButton() const { return *btEditor; }
    // Pins a dock panel (no close button on its tab, its width kept) or
    // unpins it; closing a panel unpins it.
    void pinPanel(QWidget* panel, bool pinned);
    bool isPanelPinned(QWidget* panel) const;
    // The tab strip hides the panel at `index` (the user closed its tab).
    void panelsAllowTabHide(int index);
    // Puts the map view into the map area in place of the placeholder.
    void setMapView(QWidget* view);
    // Puts `picker` (the objects tree) in place of the plain object box
    // `cbObjects`, in its cell and with its enabled state.
    void setObjectPicker(QComboBox* picker);

    // -- status bar and long operations (the Frame) --
    void statusPanelClick(StatusPanel panel);
    void invisible(bool show) override;
    void showBreakButton(bool show) override;
    void VCLUnZipFilePercentDone(int percent);
    void setProgress(int percent) override;
    void disable_controls(bool disable) override;
    void setStatusText(StatusPanel panel, const QString& text) override;
    QString statusText(StatusPanel panel) const override;
    void setLinkNotice(const QString& notice) override;
    void setWriteWaitNotice(const QString& notice) override;
    // The tracker server cannot store what devices send: `fault` stands in
    // the activity panel over whatever is written there (the control-point
    // run's progress and its clearing, a long operation's counts) until an
    // empty fault lifts it. The lost link's notice stands over it in turn.
    void setStoreFault(const QString& fault);
    void showBusyImage(bool busy) override;
    void expandRibbon() override;
    void setTrackingButton(bool down) override;
    bool trackingButtonDown() const override;
    void setServerButton(bool down) override;
    bool serverButtonDown() const override;
    void enablePeriodControls(bool enabled) override;
    void enableObjectPicker(bool enabled) override;
    void showGlobe(bool show) override;
    bool globeVisible() const override;
    bool alarmButtonEnabled() const override;
    int ribbonPage() const override;

    // -- what the subsystems place in the frame or read from it --
    // The ribbon's groups the map fills: the main group of each page, the
    // providers' groups of the maps page and the measuring group.
    enum class RibbonGroup {
        ToolsMain, SatMain, MapsMain,
        Google, Other, Yahoo, Yandex, Wiki, Osm, Mail, Kosmosnimki, VirtualEarth,
        Measure, SatOps,
    };
    static constexpr int kRibbonGroupCount = 14;
    QGroupBox* ribbonGroup(RibbonGroup group) const { return ribbonGroups_[size_t(group)]; }
    // The ribbon itself (its pages' tab strip) and its zoom-level button.
    QTabWidget* ribbon() const;
    QToolButton* levelButton() const { return btLevel; }
    // The floating option panels of the map providers' groups.
    enum class LayerOptionPanel { Google, Other, Yandex, Wiki };
    QFrame* layerOptionPanel(LayerOptionPanel panel) const;
    // The maintenance planner's floating panels (filled by the planner): the
    // notice of due tasks and the power-off countdown.
    QFrame* plannerNoticePanel() const { return paShed; }
    QFrame* powerOffPanel() const { return paShut; }
    // The object picker in its cell of the selection group.
    QComboBox* objectPicker() const { return cbObjects; }
    // The service plans' calendar button and their reminder panel.
    QToolButton* calendarButton() const { return btCal; }
    QFrame* planPanel() const { return paPlan; }
    // The four period pickers of the selection group and their cell (a grid:
    // row 1 the start, row 2 the end; columns 3 and 4 are free).
    struct PeriodEdits {
        QDateEdit* beginDate;
        QTimeEdit* beginTime;
        QDateEdit* endDate;
        QTimeEdit* endTime;
        QWidget* cell;
    };
    PeriodEdits periodEdits() const;
    // Puts a data-source button beside "Скачать sat-данные" (btMessGPS).
    void addSourceButton(QToolButton* button);
    // The same for any control of a data source (a lamp panel, a menu button).
    void addSourceWidget(QWidget* widget);
    // The tracker server's connection list (sgSessions); the server's
    // button lays it out and fills it.
    QTableWidget& sessionGrid() const { return *sgSessions; }
    // The GPS receiver's fix panel (paGPS_ext); the COM port fills it.
    QFrame& gpsReceiverPanel() const { return *paGPS_ext; }
    // Shows the ribbon controls that suit the data source.
    void showSourceControls(DataSource source);
    // Puts the busy globe into its floating panel; false when one is there.
    bool placeGlobe(QWidget* globe);
    // Puts the point list into the dock panel "SAT-данные" (paGPS).
    void placePointList(QWidget* list);
    // A pinned point list cannot be closed and keeps its width.
    void pinPointList(bool pinned);
    // Puts the reports (pager and drivers list) into the dock panel
    // "Отчеты" (paReports); pinned, it cannot be closed and keeps its width.
    void placeReports(QWidget* reports);
    // The shifts panel's contents in paRaces.
    void placeShifts(QWidget* contents);
    void pinReports(bool pinned);
    // Puts the bookmarks panel's contents into the dock panel "Закладки"
    // (paBookMarks); a pinned one cannot be closed and keeps its width.
    void placeBookmarks(QWidget* contents);
    void pinBookmarks(bool pinned);
    // Puts the laid routes' panel into the dock panel "Маршруты"
    // (paLaidRoutes); pinned, it is shown, cannot be closed and keeps its width.
    void placeLaidRoutes(QWidget* contents);
    void pinLaidRoutes(bool pinned);
    // Puts the schedule panel into the dock panel "Расписание" (paSchedule);
    // pinned, it is shown, cannot be closed and keeps its width.
    void placeSchedule(QWidget* contents);
    void pinSchedule(bool pinned);
    bool isSchedulePinned() const { return isPanelPinned(paSchedule); }
    // The alarm button of the ribbon page shown, which blinks while an
    // alarm waits; none on the maps page.
    QToolButton* alarmButtonOnPage() const;
    // Whether the status board's button is down.
    bool statusBoardButtonDown() const;
    // The status board closed itself: its button goes up.
    void releaseStatusBoardButton();
    // The floating instruments panel (pGPS): the speedometer and the fuel
    // gauge sit in it and it is dragged by its body.
    QFrame& instrumentsPanel() const { return *pGPS; }
    // The player bar under the map (paPlayer), shown with the track player.
    QFrame& playerBar() const { return *paPlayer; }
    // The width of the dock while it shows `panel`; -1 otherwise.
    int shownDockWidth(QWidget* panel) const;
    // The ribbon expanded or collapsed with the quick buttons to match,
    // without redrawing or saving (the window state's restore).
    void setRibbonExpanded(bool expanded);
    // The alarm buttons usable or not; switched off, the alarm panel closes.
    void enableAlarms(bool on);
    // The player bar under the map.
    void showPlayerBar(bool shown);
    // Puts the track player's strip into the player bar (paPlayer).
    void placePlayer(QWidget* strip);

    // -- layout --
    void FormResize();
    void repos_panel(QWidget* panel);
    // Keeps the instruments panel inside the map area, so that it never
    // covers a dock panel's (the report page's) controls or the ribbon.
    void keepInstrumentsInMapArea();
    // Top-left corner that centres a panel in the window's outer size;
    // halves go to the even integer.
    static QPoint repos_position(QSize outer, QSize panel);

signals:
    // The close request was granted; the program ends.
    void closeAccepted();
    // The user's clicks on the frame's controls, for the subsystems whose
    // work they start. Each comes after the frame's own handling.
    void objectsClicked();               // btObjects
    void statObjectsToggled(bool down);  // btStatObjects, a click or a change from code
    void statObjectsClicked(bool down);  // btStatObjects, a click
    void pointListToggled(bool down);    // btGPS2 opened or closed its panel
    void reportsToggled(bool down);      // btReports opened or closed its panel
    void bookmarksToggled(bool down);    // btBookMarks opened or closed its panel
    void laidRoutesToggled(bool down);   // btLaidRoutes opened or closed its panel
    void scheduleToggled(bool down);     // btSchedule opened or closed its panel
    void shiftsToggled(bool down);       // btRaces opened or closed its panel
    void selectClicked();                // btSelect
    void filterGpsClicked(bool down);    // btFilterGps
    void trackSettingsClicked();         // AdvGlowButton7 ("Настройки SAT")
    void trackExchangeClicked();         // btExportGoogle ("Экспорт/импорт трека")
    void downRemoteClicked();            // btDownRemote
    void autoTrackingClicked(bool down); // btAutoTracking
    void serverClicked(bool down);       // btServer
    void comClicked();                   // btCOM
    void searchClicked();                // btSearch ("Поиск в интернет")
    void breakClicked();                 // the status bar's break button, after the break is asked
    // A dock panel's tab was closed or the dock hidden.
    void dockPanelsClosed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct DockPanel {
        QWidget* panel;
        QString caption;  // Russian; shown through panelCaption()
        std::vector<QToolButton*> buttons;
        bool Settings::*open;
        qint32 Settings::*width;
    };

    void FormCreate();
    void buildRibbon();
    // The ribbon's pages and the groups of the satellite page.
    void buildToolsPage();
    void buildSatPage();
    void buildSelectionGroup(QWidget* sat);
    void buildSatOpsGroup(QWidget* sat);
    void buildLogGroup(QWidget* sat);
    void buildMapsPage();
    void buildQuickAccess();
    void buildMenu();
    void buildDockPanels();
    void buildMapArea();
    void buildFloatingPanels();
    void buildStatusBar();
    void connectControlSignals();
    const DockPanel* dockPanel(const QWidget* panel) const;
    // A panel's tab caption in the current language; the open tabs follow a
    // language switch.
    QString panelCaption(const DockPanel& d) const;
    void retranslatePanelTabs();
    // The widest the dock opens at a saved width: the map keeps three fifths
    // of the window's width (of the screen's, before the window is shown).
    int widestDockWidth() const;
    QFrame* floatingPanel(const QString& name, QWidget* parent);
    void setRibbonButtonsDown(bool collapsed);
    void placeInPanel(QWidget* panel, QWidget* content);

    // The controls, found by these pointers only (each also has its
    // objectName for the window-state table and the tests).
    // -- ribbon --
    Ribbon* MainPager = nullptr;
    QToolButton* btMenu = nullptr;
    QMenu* PrMenu = nullptr;
    QAction* Action1 = nullptr;
    QToolButton* btLevel = nullptr;
    QToolButton* btCollaps = nullptr;
    QToolButton* btExpand = nullptr;
    QToolButton* btInfo = nullptr;
    QToolButton* AdvGlowButton43 = nullptr;
    QToolButton* AdvGlowButton56 = nullptr;
    QToolButton* AdvGlowButton7 = nullptr;
    QToolButton* btExportGoogle = nullptr;
    QToolButton* btObjects = nullptr;
    QToolButton* btBookMarks = nullptr;
    QToolButton* btLaidRoutes = nullptr;
    QToolButton* btRastr = nullptr;
    QToolButton* btEditor = nullptr;
    QToolButton* btGPS2 = nullptr;
    QToolButton* btRaces = nullptr;
    QToolButton* btReports = nullptr;
    QToolButton* btSchedule = nullptr;
    QToolButton* btAlarm = nullptr;
    QToolButton* btCal = nullptr;
    QToolButton* btAlarm_2 = nullptr;
    QToolButton* btAlarm_3 = nullptr;
    QToolButton* btSearch = nullptr;
    QToolButton* btStatObjects = nullptr;
    QToolButton* btDownRemote = nullptr;
    QToolButton* btSelect = nullptr;
    QToolButton* btFilterGps = nullptr;
    QToolButton* btAutoTracking = nullptr;
    QToolButton* btServer = nullptr;
    QToolButton* btCOM = nullptr;
    QComboBox* cbObjects = nullptr;
    QDateEdit* dtpB_date = nullptr;
    QTimeEdit* dtpB_time = nullptr;
    QDateEdit* dtpE_date = nullptr;
    QTimeEdit* dtpE_time = nullptr;
    QListView* memo = nullptr;
    QTableWidget* sgSessions = nullptr;
    QFrame* paGPS_ext = nullptr;
    std::array<QGroupBox*, kRibbonGroupCount> ribbonGroups_{};

    // -- dock panels --
    QDockWidget* dkPanels = nullptr;
    QTabWidget* panels = nullptr;
    QWidget* paBookMarks = nullptr;
    QWidget* paLaidRoutes = nullptr;
    QWidget* paGlue = nullptr;
    QWidget* paGPS = nullptr;
    QWidget* paRaces = nullptr;
    QWidget* paGrObjects = nullptr;
    QWidget* paAlarm = nullptr;
    QWidget* paReports = nullptr;
    QWidget* paSchedule = nullptr;

    // -- map area, floating panels, player bar --
    QWidget* mapArea = nullptr;
    QWidget* mapView = nullptr;
    QFrame* paShut = nullptr;
    QFrame* paGlobus = nullptr;
    QFrame* paPlan = nullptr;
    QFrame* paShed = nullptr;
    ErrorPanel* paErrors = nullptr;
    QFrame* paGoogle = nullptr;
    QFrame* paOther = nullptr;
    QFrame* paYandex = nullptr;
    QFrame* paWiki = nullptr;
    QFrame* pGPS = nullptr;
    QFrame* paPlayer = nullptr;

    // -- status bar --
    StatusPanels* status = nullptr;
    // The activity panel: what was written to it, the tracker server's
    // store fault that stands over that, and the lost link's notice that
    // stands over both.
    QString activityWritten_;
    QString storeFault_;
    QString linkNotice_;
    void showActivity();

    QPointer<QWidget> globe_;

    App& app_;
    WheelFilter* wheelFilter_ = nullptr;
    std::vector<DockPanel> dockPanels_;
    std::vector<QWidget*> pinnedPanels_;
    bool ribbonToggleBusy = false;
    bool firstShowDone_ = false;
};

}  // namespace corvane
