#include "app/data_wiring.h"

#include "app/map_wiring_monitor.h"
#include "app/program.h"
#include "data/data_module.h"

namespace corvane {

void wireRemoteDatabase(MonitorWiring& monitor, Program& program)
{
    DataModule* data = &program.data();
    SourceModesHooks& modes = monitor.sources.modes.hooks;
    if (!modes.connect_remote)
        modes.connect_remote = [data](LinkState& link, bool autoTracking) { data->connect_remote(link, autoTracking); };
    if (!modes.disconnect_remote)
        modes.disconnect_remote = [data] { data->disconnect_remote(); };

    DataModuleHooks& hooks = data->hooks();
    // The same host test as the other remote modes (tests give their own).
    if (!hooks.ping && modes.ping)
        hooks.ping = modes.ping;
    if (!hooks.remoteConnected)
        hooks.remoteConnected = [&modes] {
            if (modes.stopLinkAnimation)
                modes.stopLinkAnimation();
        };
}

}  // namespace corvane
