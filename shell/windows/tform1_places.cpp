// What the subsystems place in the main window or read from it, and the
// signals that hand the clicks on the frame's controls to them.
#include "shell/app.h"
#include "shell/windows/ribbon.h"
#include "shell/windows/tform1.h"

#include <QGroupBox>

#include <QDateEdit>
#include <QDockWidget>
#include <QFrame>
#include <QListView>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace corvane {

// Joins the main window's widgets to the subsystems in both directions. Button presses and closed
// dock tabs leave as signals of the window, so a receiver need not know the buttons. In return,
// subsystems hand over widgets that are put in a ribbon group, a dock panel, the player bar or the
// globe's panel, and the new parent owns them from then on. Pinning and opening go through
// pinPanel and setPanelOpen. All of this uses widgets made by buildRibbon, buildDockPanels,
// buildMapArea and buildFloatingPanels, so those must run first.
void TForm1::connectControlSignals()
{
    connect(btObjects, &QToolButton::clicked, this, &TForm1::objectsClicked);
    // toggled also follows a setChecked from code, such as releaseStatusBoardButton, while clicked
    // reports only a press; receivers can tell the two apart.
    connect(btStatObjects, &QToolButton::toggled, this, &TForm1::statObjectsToggled);
    connect(btStatObjects, &QToolButton::clicked, this, &TForm1::statObjectsClicked);
    // setPanelOpen sets these buttons with their signals blocked, so closing a panel by its tab
    // sends dockPanelsClosed but not the button's own toggled signal.
    connect(btGPS2, &QToolButton::toggled, this, &TForm1::pointListToggled);
    connect(btReports, &QToolButton::toggled, this, &TForm1::reportsToggled);
    connect(btBookMarks, &QToolButton::toggled, this, &TForm1::bookmarksToggled);
    connect(btLaidRoutes, &QToolButton::toggled, this, &TForm1::laidRoutesToggled);
    connect(btSchedule, &QToolButton::toggled, this, &TForm1::scheduleToggled);
    connect(btRaces, &QToolButton::toggled, this, &TForm1::shiftsToggled);
    connect(btSelect, &QToolButton::clicked, this, &TForm1::selectClicked);
    connect(btFilterGps, &QToolButton::clicked, this, &TForm1::filterGpsClicked);
    connect(AdvGlowButton7, &QToolButton::clicked, this, &TForm1::trackSettingsClicked);
    connect(btExportGoogle, &QToolButton::clicked, this, &TForm1::trackExchangeClicked);
    connect(btSearch, &QToolButton::clicked, this, &TForm1::searchClicked);
    connect(btDownRemote, &QToolButton::clicked, this, &TForm1::downRemoteClicked);
    connect(btAutoTracking, &QToolButton::clicked, this, &TForm1::autoTrackingClicked);
    connect(btServer, &QToolButton::clicked, this, &TForm1::serverClicked);
    connect(btCOM, &QToolButton::clicked, this, &TForm1::comClicked);
    // Closing the last tab also hides the dock, so dockPanelsClosed can go out twice for one
    // click. A panel closed by its ribbon button while other tabs stay open does not send it.
    connect(panels, &QTabWidget::tabCloseRequested, this, [this] { emit dockPanelsClosed(); });
    connect(dkPanels, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (!visible)
            emit dockPanelsClosed();
    });
}

TForm1::PeriodEdits TForm1::periodEdits() const
{
    // The last member is the widget that holds all four edits, not the ribbon group around it.
    return {dtpB_date, dtpB_time, dtpE_date, dtpE_time, dtpB_date->parentWidget()};
}

void TForm1::addSourceButton(QToolButton* button)
{
    addSourceWidget(button);
}

void TForm1::addSourceWidget(QWidget* widget)
{
    // Not the parent of a button of the group: a folded group keeps its
    // buttons in its drop-down.
    QWidget* group = ribbonGroup(RibbonGroup::SatOps);
    widget->setParent(group);
    // Without a layout the group still owns the widget, but nothing positions it.
    if (group->layout())
        group->layout()->addWidget(widget);
}

void TForm1::showSourceControls(DataSource source)
{
    using enum DataSource;
    // Each control lists the sources that show it, and a source in none of the lists hides all
    // six. DeviceCom, for example, shows btDownRemote, memo and btCOM; NmeaCom shows paGPS_ext and
    // btCOM.
    const auto in = [source](std::initializer_list<DataSource> modes) {
        for (DataSource m : modes)
            if (m == source)
                return true;
        return false;
    };
    btDownRemote->setVisible(in({RemoteMySql, Service, OtherWorkstation, DeviceCom, Service5}));
    memo->setVisible(in({RemoteMySql, Service, OtherWorkstation, DeviceCom, Service5}));
    btServer->setVisible(in({TrackerServer}));
    sgSessions->setVisible(in({TrackerServer}));
    paGPS_ext->setVisible(in({NmeaCom}));
    btCOM->setVisible(in({NmeaCom, DeviceCom}));
}

bool TForm1::placeGlobe(QWidget* globe)
{
    // The first globe stays. A second one is refused before it is touched, so the caller still has
    // to deal with it.
    if (globe_)
        return false;
    globe_ = globe;
    globe->setParent(paGlobus);
    if (!paGlobus->layout()) {
        auto* layout = new QVBoxLayout(paGlobus);
        layout->setContentsMargins(4, 4, 4, 4);
    }
    paGlobus->layout()->addWidget(globe);
    return true;
}

void TForm1::placeInPanel(QWidget* panel, QWidget* content)
{
    content->setParent(panel);
    // The layout is made on first use; later calls add their content below what is already there
    // and remove nothing.
    if (!panel->layout()) {
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    panel->layout()->addWidget(content);
}

void TForm1::placePointList(QWidget* list)
{
    placeInPanel(paGPS, list);
}

void TForm1::placePlayer(QWidget* strip)
{
    placeInPanel(paPlayer, strip);
}

void TForm1::pinPointList(bool pinned)
{
    pinPanel(paGPS, pinned);
}

void TForm1::placeReports(QWidget* reports)
{
    placeInPanel(paReports, reports);
}

void TForm1::placeShifts(QWidget* contents)
{
    placeInPanel(paRaces, contents);
}

void TForm1::pinReports(bool pinned)
{
    pinPanel(paReports, pinned);
}

void TForm1::placeBookmarks(QWidget* contents)
{
    placeInPanel(paBookMarks, contents);
}

void TForm1::pinBookmarks(bool pinned)
{
    pinPanel(paBookMarks, pinned);
}

void TForm1::placeLaidRoutes(QWidget* contents)
{
    placeInPanel(paLaidRoutes, contents);
}

void TForm1::pinLaidRoutes(bool pinned)
{
    // The panel is opened before it is pinned because pinPanel hides the close button of an
    // existing tab and may take its width from the tab in front. Unpinning never opens it.
    if (pinned && !isPanelOpen(paLaidRoutes))
        setPanelOpen(paLaidRoutes, true);
    pinPanel(paLaidRoutes, pinned);
}

void TForm1::placeSchedule(QWidget* contents)
{
    placeInPanel(paSchedule, contents);
}

void TForm1::placeAlarms(QWidget* contents)
{
    contents->setParent(paAlarm);
    // A layout of another kind makes the cast null; the contents then belong to the panel but are
    // not laid out.
    auto* layout = paAlarm->layout() ? qobject_cast<QVBoxLayout*>(paAlarm->layout()) : new QVBoxLayout(paAlarm);
    if (layout)
        layout->addWidget(contents);
}

void TForm1::pinSchedule(bool pinned)
{
    if (pinned && !isPanelOpen(paSchedule))
        setPanelOpen(paSchedule, true);
    pinPanel(paSchedule, pinned);
}

int TForm1::shownDockWidth(QWidget* panel) const
{
    // A width counts only while the panel's tab is in front in a visible dock; otherwise the
    // answer is -1.
    if (isPanelOpen(panel) && panels->currentWidget() == panel && dkPanels->isVisible())
        return dkPanels->width();
    return -1;
}

void TForm1::setRibbonExpanded(bool expanded)
{
    // Only the ribbon and the two marks change here. Unlike btExpandClick, this neither redraws
    // the map nor stores the setting.
    MainPager->setCollapsed(!expanded);
    const QSignalBlocker b1(btExpand);
    const QSignalBlocker b2(btCollaps);
    btExpand->setChecked(expanded);
    btCollaps->setChecked(!expanded);
}

void TForm1::enableAlarms(bool on)
{
    for (QToolButton* bt : {btAlarm, btAlarm_2, btAlarm_3})
        bt->setEnabled(on);
    if (on)
        return;
    for (QToolButton* bt : {btAlarm, btAlarm_2, btAlarm_3})
        bt->setChecked(false);
    // With no button down, the loop above sends no toggled signal, so this call is what closes the
    // panel and clears its stored open flag in that case.
    setPanelOpen(paAlarm, false);
}

QToolButton* TForm1::alarmButtonOnPage() const
{
    switch (MainPager->currentIndex()) {
    case 0: return btAlarm;
    case 1: return btAlarm_2;
    default: return nullptr;
    }
}

bool TForm1::statusBoardButtonDown() const
{
    return btStatObjects->isChecked();
}

void TForm1::releaseStatusBoardButton()
{
    if (btStatObjects->isChecked())
        btStatObjects->setChecked(false);
}

void TForm1::showPlayerBar(bool shown)
{
    paPlayer->setVisible(shown);
    paPlayer->update();
}

}  // namespace corvane
