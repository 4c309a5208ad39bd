#include "app/data_wiring.h"

#include "app/map_wiring_monitor.h"
#include "app/program.h"
#include "data/data_module.h"
#include "data/windows/tfmready.h"
#include "monitor/windows/lamp_pictures.h"
#include "shell/app.h"

#include <QPixmap>

namespace corvane {

namespace {
// The waiting window shows globe pictures 0 to 5.
constexpr int kWaitingFrames = 6;
}  // namespace

void wireRemoteDatabase(MonitorWiring& monitor, Program& program)
{
    DataModule* data = &program.data();
    const SourceModesHooks& modes = monitor.sources.modes.hooks;

    DataModuleHooks& hooks = data->hooks();
    // The same host test as the other remote modes (tests give their own).
    if (!hooks.ping && modes.ping)
        hooks.ping = modes.ping;
    // A connection to the remote database ends the link-failure animation,
    // as a passed service-host test does.
    QObject::connect(data, &DataModule::remoteConnected, data,
                     [&monitor] { monitor.lamps.lamps.stopLinkAnimation(); });
}

void wireWaitingWindow(App& app)
{
    auto* ready = app.forms.fmReady.data();
    if (!ready)
        return;
    QVector<QPixmap> frames;
    for (int i = 0; i < kWaitingFrames; ++i)
        frames << QPixmap::fromImage(LampPictures::instance().globe(i));
    ready->setFrames(frames);
}

std::future<void> drawWaitingFramesAhead()
{
    return std::async(std::launch::async, [] {
        for (int i = 0; i < kWaitingFrames; ++i)
            LampPictures::instance().globe(i);
    });
}

void wireDataModule(App& app, MonitorWiring& monitor, Program& program)
{
    wireRemoteDatabase(monitor, program);
    wireWaitingWindow(app);
}

}  // namespace corvane
