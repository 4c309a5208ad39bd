// The panels of the main window: the tab strip of dock panels on the left,
// the map area, the player bar and the floating panels over the map.
#include "shell/app.h"
#include "shell/language.h"
#include "shell/window_state.h"
#include "shell/windows/error_panel.h"
#include "shell/windows/tform1.h"

#include <QDockWidget>
#include <QEvent>
#include <QTabBar>

#include <algorithm>
#include <span>
#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QTabWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

void TForm1::buildDockPanels()
{
    dkPanels = new QDockWidget(this);
    dkPanels->setObjectName(QStringLiteral("dkPanels"));
    dkPanels->setFeatures(QDockWidget::NoDockWidgetFeatures);
    dkPanels->setTitleBarWidget(new QWidget(dkPanels));
    panels = new QTabWidget(dkPanels);
    panels->setObjectName(QStringLiteral("panels"));
    panels->setTabsClosable(true);
    panels->setTabPosition(QTabWidget::North);
    // With many panels open the tabs scroll instead of setting the dock's
    // width (nine tabs in one row asked for 686 px); each caption stays whole.
    panels->setUsesScrollButtons(true);
    panels->setElideMode(Qt::ElideNone);
    // The dock never asks for more height than a low screen has (the
    // tallest panel's least height was 776 px): the main window's least
    // height is the ribbon's, the map's and the status bar's, and a panel
    // taller than the dock is cut at its bottom.
    panels->setMinimumHeight(1);
    dkPanels->setWidget(panels);
    addDockWidget(Qt::LeftDockWidgetArea, dkPanels);
    dkPanels->hide();

    auto make = [this](const char* name) {
        auto* p = new QWidget(panels);
        p->setObjectName(QString::fromLatin1(name));
        p->hide();
        return p;
    };
    paBookMarks = make("paBookMarks");
    paLaidRoutes = make("paLaidRoutes");
    paGlue = make("paGlue");
    paGPS = make("paGPS");
    paRaces = make("paRaces");
    paGrObjects = make("paGrObjects");
    paAlarm = make("paAlarm");
    paReports = make("paReports");
    paSchedule = make("paSchedule");

    dockPanels_ = {
        {paBookMarks, QStringLiteral("Закладки"), {btBookMarks}, &Settings::bookmarksPanelOpen,
         &Settings::bookmarksPanelWidth},
        {paLaidRoutes, QStringLiteral("Маршруты"), {btLaidRoutes}, &Settings::routesPanelOpen,
         &Settings::routesPanelWidth},
        {paGlue, QStringLiteral("Растры"), {btRastr}, &Settings::rastersPanelOpen,
         &Settings::rastersPanelWidth},
        {paGPS, QStringLiteral("SAT-данные"), {btGPS2}, &Settings::gpsPanelOpen,
         &Settings::gpsPanelWidth},
        {paRaces, QStringLiteral("Смены"), {btRaces}, &Settings::shiftsPanelOpen,
         &Settings::shiftsPanelWidth},
        {paGrObjects, QStringLiteral("Редактор"), {btEditor}, &Settings::editorPanelOpen,
         &Settings::editorPanelWidth},
        {paAlarm, QStringLiteral("Тревожные"), {btAlarm, btAlarm_2, btAlarm_3},
         &Settings::alarmsPanelOpen, &Settings::alarmsPanelWidth},
        {paReports, QStringLiteral("Отчеты"), {btReports}, &Settings::reportsPanelOpen,
         &Settings::reportsPanelWidth},
        {paSchedule, QStringLiteral("Расписание"), {btSchedule}, &Settings::schedulePanelOpen,
         &Settings::schedulePanelWidth},
    };
    for (const DockPanel& d : dockPanels_)
        for (QToolButton* b : d.buttons)
            connect(b, &QToolButton::toggled, this,
                    [this, panel = d.panel](bool down) { setPanelOpen(panel, down); });
    connect(panels, &QTabWidget::tabCloseRequested, this, &TForm1::panelsAllowTabHide);
    connect(&Language::instance(), &Language::languageChanged, this, &TForm1::retranslatePanelTabs);
}

QString TForm1::panelCaption(const DockPanel& d) const
{
    return Language::instance().windowText(objectName(), d.panel->objectName() + QStringLiteral(".caption"),
                                           d.caption);
}

void TForm1::retranslatePanelTabs()
{
    for (const DockPanel& d : dockPanels_)
        if (const int index = panels->indexOf(d.panel); index >= 0)
            panels->setTabText(index, panelCaption(d));
}

const TForm1::DockPanel* TForm1::dockPanel(const QWidget* panel) const
{
    for (const DockPanel& d : dockPanels_)
        if (d.panel == panel)
            return &d;
    return nullptr;
}

int TForm1::widestDockWidth() const
{
    int room = width();
    if (!isVisible())
        if (const QScreen* s = screen())
            room = s->availableGeometry().width();
    const int leastMap = (room * 3 + 4) / 5;
    const int separator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
    return std::max(1, room - leastMap - separator);
}

bool TForm1::isPanelOpen(QWidget* panel) const
{
    return panels->indexOf(panel) >= 0;
}

void TForm1::setPanelOpen(QWidget* panel, bool open)
{
    const DockPanel* d = dockPanel(panel);
    if (!d)
        return;
    app_.settings.*(d->open) = open;
    for (QToolButton* b : d->buttons) {
        const QSignalBlocker block(b);
        b->setChecked(open);
    }
    const int index = panels->indexOf(panel);
    if (open) {
        if (index < 0) {
            // Tabs keep the fixed order of the panels.
            int at = 0;
            for (const DockPanel& other : dockPanels_) {
                if (other.panel == panel)
                    break;
                if (panels->indexOf(other.panel) >= 0)
                    ++at;
            }
            panels->insertTab(at, panel, panelCaption(*d));
        }
        panels->setCurrentWidget(panel);
        dkPanels->show();
        const int width = app_.settings.*(d->width);
        if (width > 0)
            resizeDocks({dkPanels}, {std::min(width, widestDockWidth())}, Qt::Horizontal);
    } else {
        if (isPanelPinned(panel))
            pinPanel(panel, false);
        if (index >= 0)
            panels->removeTab(index);
        panel->hide();
        if (panels->count() == 0)
            dkPanels->hide();
    }
}

void TForm1::pinPanel(QWidget* panel, bool pinned)
{
    const int index = panels->indexOf(panel);
    std::erase(pinnedPanels_, panel);
    if (pinned)
        pinnedPanels_.push_back(panel);
    if (index >= 0)
        if (QWidget* close = panels->tabBar()->tabButton(index, QTabBar::RightSide))
            close->setVisible(!pinned);
    if (pinned) {
        // The width it has in the dock; a panel not laid out since it was
        // opened (another tab in front) has its first, made-up width, so the
        // dock's is taken. Never narrower than its content needs to show its
        // texts whole.
        panel->setMinimumWidth(0);
        panel->setMaximumWidth(QWIDGETSIZE_MAX);
        const bool laidOut = panel->isVisible() && panels->currentWidget() == panel;
        const int width = laidOut ? panel->width() : panels->currentWidget() ? panels->currentWidget()->width() : 0;
        panel->setFixedWidth(std::max(width, panel->minimumSizeHint().width()));
        // A caption shown or translated later may need more: see eventFilter.
        panel->installEventFilter(this);
    } else {
        panel->removeEventFilter(this);
        panel->setMinimumWidth(0);
        panel->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

bool TForm1::isPanelPinned(QWidget* panel) const
{
    return std::find(pinnedPanels_.begin(), pinnedPanels_.end(), panel) != pinnedPanels_.end();
}

void TForm1::panelsAllowTabHide(int index)
{
    QWidget* panel = panels->widget(index);
    if (!panel)
        return;
    setPanelOpen(panel, false);
    app_.seams.map.refresh_main_screen();
}

void TForm1::buildMapArea()
{
    mapArea = new QWidget(this);
    mapArea->setObjectName(QStringLiteral("mapArea"));
    auto* column = new QVBoxLayout(mapArea);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* placeholder = new QLabel(mapArea);
    placeholder->setObjectName(QStringLiteral("mapPlaceholder"));
    placeholder->setAutoFillBackground(true);
    QPalette pal = placeholder->palette();
    pal.setColor(QPalette::Window, QColor(0xE8, 0xE4, 0xD8));
    placeholder->setPalette(pal);
    placeholder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    mapView = placeholder;
    column->addWidget(mapView, 1);

    paPlayer = new QFrame(mapArea);
    paPlayer->setObjectName(QStringLiteral("paPlayer"));
    paPlayer->setFrameShape(QFrame::StyledPanel);
    paPlayer->setMinimumHeight(32);
    paPlayer->hide();
    column->addWidget(paPlayer);

    setCentralWidget(mapArea);
}

void TForm1::setMapView(QWidget* view)
{
    if (!view || view == mapView)
        return;
    auto* column = static_cast<QVBoxLayout*>(mapArea->layout());
    column->replaceWidget(mapView, view);
    delete mapView;
    mapView = view;
    view->setParent(mapArea);
    view->show();
}

void TForm1::keepInstrumentsInMapArea()
{
    if (!pGPS || !mapArea || !pGPS->isVisible())
        return;
    const QRect room = mapArea->geometry();
    if (room.isEmpty())
        return;
    // The same rule as a window on its screen; the panel keeps its size.
    const QPoint place = clampToScreens(pGPS->geometry(), std::span<const QRect>(&room, 1)).topLeft();
    if (place != pGPS->pos())
        pGPS->move(place);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if ((watched == pGPS && (t == QEvent::Move || t == QEvent::Show))
        || (watched == mapArea && (t == QEvent::Move || t == QEvent::Resize)))
        keepInstrumentsInMapArea();
    // A pinned panel keeps its width, but grows when its content comes to
    // need more to show its texts whole (a caption shown, a language switched).
    if (t == QEvent::LayoutRequest)
        if (auto* panel = qobject_cast<QWidget*>(watched); panel && isPanelPinned(panel))
            if (const int need = panel->minimumSizeHint().width(); need > panel->width())
                panel->setFixedWidth(need);
    return QMainWindow::eventFilter(watched, event);
}

QFrame* TForm1::floatingPanel(const QString& name, QWidget* parent)
{
    auto* p = new QFrame(parent);
    p->setObjectName(name);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Raised);
    p->setAutoFillBackground(true);
    p->hide();
    return p;
}

void TForm1::buildFloatingPanels()
{
    paShut = floatingPanel(QStringLiteral("paShut"), this);
    paGlobus = floatingPanel(QStringLiteral("paGlobus"), this);
    paPlan = floatingPanel(QStringLiteral("paPlan"), this);
    paShed = floatingPanel(QStringLiteral("paShed"), this);
    paShut->resize(300, 120);
    paGlobus->resize(209, 171);
    paPlan->resize(300, 160);
    paShed->resize(300, 120);
    paGoogle = floatingPanel(QStringLiteral("paGoogle"), this);
    paOther = floatingPanel(QStringLiteral("paOther"), this);
    paYandex = floatingPanel(QStringLiteral("paYandex"), this);
    paWiki = floatingPanel(QStringLiteral("paWiki"), this);
    pGPS = floatingPanel(QStringLiteral("pGPS"), this);
    // The instruments: room for the speedometer and the fuel gauge side by side.
    pGPS->setGeometry(33, 147, 364, 205);
    pGPS->installEventFilter(this);
    mapArea->installEventFilter(this);
    paErrors = new ErrorPanel(app_.errorLog, this);
}

}  // namespace corvane
