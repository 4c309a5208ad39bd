/*
 * Connects the tracking and lamp logic to the real window: this object is set as their outlet, so
 * their questions and commands arrive here and go on to the form, buttons, globe and map overlay.
 * Two timers drive the logic and stay stopped until startTimers. The overlay comes later, through
 * attachMapView or attachMap, and calls before that skip it. Without a form, questions are
 * answered with false and commands do nothing.
 */
#include "monitor/windows/lamp_wiring.h"

#include "monitor/windows/lamp_globe.h"
#include "monitor/windows/lamp_overlay.h"
#include "monitor/windows/lamp_sounds.h"
#include "map/map_renderer.h"
#include "map/projection.h"
#include "map/windows/map_view.h"
#include "monitor/windows/tfmstatobjects.h"
#include "shell/app.h"
#include "shell/drawing.h"
#include "shell/windows/ribbon.h"
#include "shell/windows/status_panels.h"
#include "shell/windows/tform1.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {
namespace {

QString gradient(const BlinkColours& c)
{
    // Two stops share position 0.5, which makes a hard edge between the upper and the lower half
    // instead of a blend.
    return QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:0.5 %2, "
                          "stop:0.5 %3, stop:1 %4)")
        .arg(bgrToColor(c.colour).name(), bgrToColor(c.colourTo).name(), bgrToColor(c.mirror).name(),
             bgrToColor(c.mirrorTo).name());
}

}  // namespace

QString LampWiring::blinkStyle(const BlinkColours& checked, const BlinkColours* normal)
{
    // The checked rule wins over the plain one whatever their order, because a selector with a
    // state is more specific. With a null normal, the unchecked look is left alone.
    QString style = QStringLiteral("QToolButton:checked { background: %1; }").arg(gradient(checked));
    if (normal)
        style += QStringLiteral(" QToolButton { background: %1; }").arg(gradient(*normal));
    return style;
}

LampWiring::LampWiring(App& app, TForm1& form, SourceState& state, LinkState& link, QObject* parent)
    : QObject(parent),
      tracking(app.settings, app.session, state),
      lamps(app.settings, app.session, link),
      app_(app),
      form_(&form)
{
    tracking.parts.frame = this;

    lamps.parts.window = this;

    soundSink = [this](int sound) {
        // The player is made at the first sound. It has no parent because the unique_ptr owns it,
        // and its log lines go through logLine to the application.
        if (!sounds_)
            sounds_ = std::make_unique<LampSounds>(nullptr, LampSounds::defaultModulePath(),
                                                   [this](const QString& line, bool append) { logLine(line, append); });
        sounds_->play(sound);
    };

    {
        // The globe starts without a parent, so if the form does not take it, it must be deleted
        // here; globe_ then stays unset and updateGlobe does nothing.
        auto* globe = new LampGlobe(lamps);
        if (form.placeGlobe(globe))
            globe_ = globe;
        else
            delete globe;
    }

    tmTracking_ = new QTimer(this);
    tmTracking_->setObjectName(QStringLiteral("tmTracking"));
    // Tracking ticks once a second, the lamps ten times a second.
    tmTracking_->setInterval(1000);
    connect(tmTracking_, &QTimer::timeout, this, [this] { tmTrackingTimer(); });
    tmLamps_ = new QTimer(this);
    tmLamps_->setObjectName(QStringLiteral("tmLamps"));
    tmLamps_->setInterval(100);
    connect(tmLamps_, &QTimer::timeout, this, [this] { lamps.tmLampsTimer(); });
    app.pollingTimers.add(tmLamps_);
    app.pollingTimers.add(tmTracking_);
}

LampWiring::~LampWiring()
{
    // The overlay is a child of the map view but refers to lamps, a member of this object, so it
    // must go before that member does. If the view has already deleted it, the pointer is null.
    delete overlay_.data();
}

void LampWiring::logLine(const QString& line, bool append)
{
    app_.Memo_Lines_Add(line, append);
}

bool LampWiring::trackingButtonDown()
{
    return form_ && form_->trackingButtonDown();
}

bool LampWiring::statusBoardBusy()
{
    auto* board = app_.forms.fmStatObjects.data();
    return board && board->statusBoardBusy;
}

void LampWiring::setCountdownPanel(const QString& text)
{
    if (form_)
        form_->setStatusText(StatusPanel::Countdown, text);
}

void LampWiring::enableObjectPicker(bool enabled)
{
    if (form_)
        form_->enableObjectPicker(enabled);
}

void LampWiring::processEvents()
{
    // Other handlers, timers among them, can run inside this call, so a caller must expect state
    // to change across it.
    QCoreApplication::processEvents();
}

bool LampWiring::statusBoardDown()
{
    return form_ && form_->statusBoardButtonDown();
}

bool LampWiring::globeVisible()
{
    return form_ && form_->globeVisible();
}

bool LampWiring::allButtonDown()
{
    // The first button alone answers for the group, whereas blinkAllButton styles them all.
    return allButtons[0] && allButtons[0]->isChecked();
}

bool LampWiring::alarmButtonEnabled()
{
    return form_ && form_->alarmButtonEnabled();
}

void LampWiring::playSound(int sound)
{
    if (soundSink)
        soundSink(sound);
}

void LampWiring::blinkAllButton(const BlinkColours& checked)
{
    const QString style = blinkStyle(checked, nullptr);
    for (const QPointer<QToolButton>& b : allButtons)
        setStyle(b.data(), style);
}

void LampWiring::blinkAlarmButton(const BlinkColours& checked, const BlinkColours& normal)
{
    setStyle(form_ ? form_->alarmButtonOnPage() : nullptr, blinkStyle(checked, &normal));
}

void LampWiring::setCoordPanel(const QString& text)
{
    if (form_)
        form_->setStatusText(StatusPanel::Coordinates, text);
}

void LampWiring::updateMap()
{
    if (overlay_)
        overlay_->update();
}

void LampWiring::updateGlobe()
{
    if (globe_)
        globe_->update();
}

void LampWiring::refresh_mess_halvorn()
{
    app_.seams.intake.refresh_mess_halvorn();
}

void LampWiring::startTimers()
{
    tmTracking_->start();
    tmLamps_->start();
}

void LampWiring::tmTrackingTimer()
{
    // A tick that falls while the session is busy or closing is dropped, not postponed; the lamp
    // timer has no such check here.
    if (!app_.session.busy && !app_.session.closing)
        tracking.tmTrackingTimer();
}

void LampWiring::attachMap(QWidget* mapView, std::unique_ptr<ViewProjection> projection)
{
    // A former overlay is removed first, so attaching again does not leave two drawing at once.
    delete overlay_.data();
    overlay_ = new LampOverlay(lamps, std::move(projection), mapView);
    // A child added to a view that is already visible stays hidden until shown.
    overlay_->show();
}

namespace {

// The base map's projection at the renderer's zoom, less the picture's
// origin, plus the view's drag offset.
class MapViewProjection final : public ViewProjection {
public:
    // The renderer and settings are held by reference and must outlive the projection. Zoom,
    // origin and map type are read at each call, so a change of them needs no new attachment.
    MapViewProjection(MapRenderer& renderer, const Settings& settings, MapView& view)
        : renderer_(renderer), settings_(settings), view_(&view)
    {
    }

    QPointF screenPoint(const GeoPoint& g) const override
    {
        WorldPixel pt;
        if (!calc_xy(g.lon, g.lat, renderer_.curZoom, settings_.baseMapType, pt))
            return QPointF(-1000, -1000);
        const QPoint pan = view_ ? view_->pan() : QPoint();
        // World pixel 5300 with an origin of 5000 and a drag of 20 falls at 320 in the view.
        return QPointF(double(pt.x - renderer_.screenOriginX()) + pan.x(),
                       double(pt.y - renderer_.screenOriginY()) + pan.y());
    }

private:
    MapRenderer& renderer_;
    const Settings& settings_;
    QPointer<MapView> view_;
};

}  // namespace

void LampWiring::attachMapView(MapRenderer& renderer, MapView& view)
{
    attachMap(&view, std::make_unique<MapViewProjection>(renderer, app_.settings, view));
}

void LampWiring::setStyle(QToolButton* button, const QString& style)
{
    // Setting a style sheet makes Qt work out the button's style again, so an unchanged text is
    // skipped; a missing button is accepted.
    if (button && button->styleSheet() != style)
        button->setStyleSheet(style);
}

}  // namespace corvane
