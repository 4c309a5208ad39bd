/*
 * Serves the start-up sequence as its monitor part, passing its calls on to the lamps and the
 * status board, and watches the main form's events for a resize. The constructor takes up both
 * roles and the destructor gives them up, so the sequence has to outlive this object.
 */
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

namespace corvane {

StartupStepsWiring::StartupStepsWiring(App& app, TForm1& form, MapWiring& map, LampWiring& lampWiring,
                                       StartupSequence& startup)
    : app_(app), form_(&form), map_(map), lamps_(lampWiring), startup_(startup)
{
    startup.parts().monitor = this;
    form.installEventFilter(this);
}

StartupStepsWiring::~StartupStepsWiring()
{
    // Only its own registration is withdrawn; a part set later stays.
    if (startup_.parts().monitor == this)
        startup_.parts().monitor = nullptr;
    if (form_)
        form_->removeEventFilter(this);
}

// The two animation phases of the status lamps: phase 0, direction +1.
void StartupStepsWiring::resetLamps()
{
    LampState& s = lamps_.lamps.state();
    s.lampFrame = 0;
    s.lampFrameStep = 1;
    s.carFrame = 0;
    s.carFrameStep = 1;
}

void StartupStepsWiring::startTimers()
{
    lamps_.startTimers();
}

void StartupStepsWiring::clearStatusBoardBusy()
{
    // Without the board window there is no flag to clear, and the call does nothing.
    if (auto* board = app_.forms.fmStatObjects.data())
        board->statusBoardBusy = false;
}

bool StartupStepsWiring::eventFilter(QObject* watched, QEvent* event)
{
    // A resize puts the info box back to its starting left position, except while the program
    // closes. The event is only observed and still reaches the form.
    if (watched == form_ && event->type() == QEvent::Resize && !app_.session.closing)
        map_.zoom.overlayBoxLeft = kOverlayBoxLeftStart;
    return QObject::eventFilter(watched, event);
}

std::unique_ptr<StartupStepsWiring> wireStartupSteps(App& app, TForm1& form1, MapWiring& map,
                                                     MonitorWiring& monitor, Program& program)
{
    return std::make_unique<StartupStepsWiring>(app, form1, map, monitor.lamps, program.startup());
}

}  // namespace corvane
