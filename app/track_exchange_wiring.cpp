/*
 * Answers the track dialog and the speed chart from the monitor, the session and the settings, and
 * passes their results on to the map, the logs and the message window. The constructor registers
 * the object as host of both windows and as the monitor's track import; the destructor withdraws
 * it again. A click opens one of the windows, which calls back here for the track, the target or
 * the connection. While an import runs, importing switches the processing box and the controls,
 * and progress rewrites the box's caption.
 */
#include "app/track_exchange_wiring.h"

#include "analysis/windows/reports_panel.h"
#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "data/data_module.h"
#include "intake/windows/tfm_mess_gps.h"
#include "shell/app.h"
#include "shell/data_source.h"
#include "shell/daycount.h"
#include "shell/frame.h"
#include "shell/language.h"
#include "shell/windows/tform1.h"

#include <QToolButton>

namespace corvane {

TrackExchangeWiring::TrackExchangeWiring(App& app, TForm1& form, MapWiring& map, MonitorWiring& monitor,
                                         DataModule& data, ReportsPanel* reports)
    : app_(app), map_(map), monitor_(monitor), data_(data), reports_(reports)
{
    // Both windows are held in QPointers, which turn null when a window is destroyed, so later
    // uses test them first.
    dialog_ = app.forms.fmExpImp.data();
    chart_ = app.forms.fmSpeedDiag.data();
    if (dialog_)
        dialog_->setHost(this);
    if (chart_)
        chart_->setHost(this);
    app.seams.monitor.trackImport = this;
    QObject::connect(&form, &TForm1::trackExchangeClicked, &monitor.monitor, [this] { btExportGoogleClick(); });
    if (reports && reports->AdvGlowButton9)
        QObject::connect(reports->AdvGlowButton9, &QToolButton::clicked, &monitor.monitor,
                         [this] { AdvGlowButton9Click(); });
}

TrackExchangeWiring::~TrackExchangeWiring()
{
    // The seam is cleared only while it still points here, so a successor that has registered
    // meanwhile stays in place.
    if (app_.seams.monitor.trackImport == this)
        app_.seams.monitor.trackImport = nullptr;
    if (dialog_)
        dialog_->setHost(nullptr);
    if (chart_)
        chart_->setHost(nullptr);
}

void TrackExchangeWiring::btExportGoogleClick()
{
    if (dialog_)
        dialog_->exec();
}

void TrackExchangeWiring::AdvGlowButton9Click()
{
    if (!chart_)
        return;
    // A chart marked as filled by the report keeps its contents. Otherwise, or without a reports
    // panel, each click refills it from the loaded track.
    if (!reports_ || !reports_->speedChartFromReport)
        chart_->fill(speedChartFromTrack(monitor_.monitor.selection.trackPoints, app_.session.tzOffset,
                                     app_.settings.seasonalTime, app_.settings.speedInKmh));
    chart_->showOnTop();
}

const TrackPoints& TrackExchangeWiring::trackPoints()
{
    return monitor_.monitor.selection.trackPoints;
}

std::pair<double, double> TrackExchangeWiring::selectionPeriod()
{
    return {monitor_.monitor.period.start(), monitor_.monitor.period.end()};
}

// The selected object's index comes first; a negative index falls back to the id kept in the
// monitor's selection.
qint32 TrackExchangeWiring::selectedId()
{
    const int index = monitor_.selectedObject();
    if (index >= 0)
        return monitor_.idObj(index);
    return monitor_.monitor.selection.idObj;
}

PltImportTarget TrackExchangeWiring::importTarget()
{
    // The values are copied at the moment of the call, so a target already handed out does not
    // follow a later change of selection, settings or time zone.
    PltImportTarget t;
    t.idObj = selectedId();
    t.perObjectTable = perObjectTables(app_.settings.source());
    t.tzOffset = app_.session.tzOffset;
    t.nowLocal = Now();
    return t;
}

std::optional<ConnectionParams> TrackExchangeWiring::importConnection()
{
    if (app_.session.noDatabase || !data_.isConnected())
        return std::nullopt;
    return data_.localParams();
}

bool TrackExchangeWiring::finishTrackImport(int timeoutMs)
{
    return import_.finishBeforeExit(timeoutMs);
}

// get_buf_panel and put_buf_panel form a pair: a call with true needs a later one with false, or
// the box stays shown and the controls stay disabled.
void TrackExchangeWiring::importing(bool on)
{
    Frame* frame = app_.frame();
    if (on) {
        map_.zoom.get_buf_panel();
        app_.session.processingCaption = restr(993);
        app_.session.processingShown = true;
        if (frame)
            frame->disable_controls(true);
    } else {
        app_.session.processingShown = false;
        map_.zoom.put_buf_panel(true);
        if (frame)
            frame->disable_controls(false);
    }
}

void TrackExchangeWiring::complete(const QString& text)
{
    app_.OperationComplete(text);
}

void TrackExchangeWiring::status(const QString& line)
{
    app_.statusLog.Memo_Lines_Add(line);
}

void TrackExchangeWiring::warning(const QString& text)
{
    app_.balloon.ask(QString::fromUtf8(kTitleAttention), text, BalloonKind::Warning, BalloonButtons::Ok);
}

void TrackExchangeWiring::fileFailed(const QString& message)
{
    app_.MyExcept(QStringLiteral("TfmExpImp"), QStringLiteral("fmExpImp"), message);
}

bool TrackExchangeWiring::messageLogOn()
{
    return monitor_.sources.state.messagesWindowDown || app_.settings.forceMessageLog;
}

void TrackExchangeWiring::addtotable(const mess_auto_array& entries)
{
    if (TfmMessGps* window = app_.forms.fmMessGps.data())
        window->addtotable(entries);
}

void TrackExchangeWiring::progress(int n, int c)
{
    // With n = 3 and c = 10 the caption is text 994 followed by 3/10. It replaces the one set by
    // importing.
    app_.session.processingCaption = restr(994) + QString::number(n) + QLatin1Char('/') + QString::number(c);
}

std::optional<SpeedChartLookup> TrackExchangeWiring::chartLookup()
{
    // Unlike selectedId, this does not fall back to the monitor's selection: a negative index
    // means no lookup.
    const int index = monitor_.selectedObject();
    if (index < 0)
        return std::nullopt;
    SpeedChartLookup l;
    l.idObj = monitor_.idObj(index);
    l.perObjectTable = perObjectTables(app_.settings.source());
    l.tzOffset = app_.session.tzOffset;
    l.seasonalTime = app_.settings.seasonalTime;
    l.connection = data_.localParams();
    return l;
}

bool TrackExchangeWiring::speedInKmh()
{
    return app_.settings.speedInKmh;
}

void TrackExchangeWiring::centreOn(double lon, double lat)
{
    // The current point is set before the refresh, so that the redraw finds the new position.
    map_.map.curLon = lon;
    map_.map.curLat = lat;
    app_.seams.map.refresh_screen();
}

void TrackExchangeWiring::lookupFailed(const QString& message)
{
    app_.MyExcept(QStringLiteral("TfmSpeedDiag"), QStringLiteral("fmSpeedDiag"), message);
}

}  // namespace corvane
