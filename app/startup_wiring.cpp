#include "app/startup_wiring.h"

#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "app/program.h"
#include "map/zoom_control.h"
#include "monitor/lamp_tick.h"
#include "monitor/windows/tfmstatobjects.h"
#include "shell/app.h"
#include "shell/startup_sequence.h"
#include "shell/windows/tform1.h"

#include <QEvent>

#include <stdexcept>

namespace corvane {

StartupStepsWiring::StartupStepsWiring(App& app, TForm1& form, MapWiring& map, LampWiring& lampWiring,
                                       StartupHooks& hooks)
    : app_(app), form_(&form), map_(map)
{
    LampTick& lamps = lampWiring.lamps;
    fill(hooks.startTimers, [&lampWiring] { lampWiring.startTimers(); });
    // The two animation phases of the status lamps: phase 0, direction +1.
    fill(hooks.resetLamps, [&lamps] {
        LampState& s = lamps.state();
        s.lampFrame = 0;
        s.lampFrameStep = 1;
        s.carFrame = 0;
        s.carFrameStep = 1;
    });
    fill(hooks.clearStatusBoardBusy, [&app] {
        if (auto* board = app.window<TfmStatObjects>(u"fmStatObjects"))
            board->statusBoardBusy = false;
    });
    // A table that does not read keeps the presets as they were; start-up
    // drops the failure of this step with the rest of its range.
    fill(hooks.refresh_color_primitives, [&app, &map] {
        QString error;
        if (!map.map.vectorStyles.refresh_color_primitives(app.settings.translucentPresets, &error))
            throw std::runtime_error(
                QStringLiteral("стили векторных карт не прочитаны: %1").arg(error).toStdString());
    });
    form.installEventFilter(this);
}

StartupStepsWiring::~StartupStepsWiring()
{
    for (std::function<void()>* hook : filled_)
        *hook = nullptr;
    if (form_)
        form_->removeEventFilter(this);
}

void StartupStepsWiring::fill(std::function<void()>& hook, std::function<void()> fn)
{
    if (hook)
        return;
    hook = std::move(fn);
    filled_.push_back(&hook);
}

bool StartupStepsWiring::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == form_ && event->type() == QEvent::Resize && !app_.session.closing)
        map_.zoom.overlayBoxLeft = kOverlayBoxLeftStart;
    return QObject::eventFilter(watched, event);
}

std::unique_ptr<StartupStepsWiring> wireStartupSteps(App& app, TForm1& form1, MapWiring& map,
                                                     MonitorWiring& monitor, Program& program)
{
    return std::make_unique<StartupStepsWiring>(app, form1, map, monitor.lamps,
                                                program.startup().hooks());
}

}  // namespace corvane
