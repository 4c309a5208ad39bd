#include "app/language_wiring.h"

#include "app/map_wiring_monitor.h"
#include "shell/app.h"
#include "shell/language.h"

namespace corvane {

LanguageWiring::LanguageWiring(App& app, MonitorWiring* monitor)
{
    Language& language = Language::instance();
    // The objects tree, the fuel gauge with its tank buttons and the other
    // controls placed by the wiring: their Russian texts as they are now.
    language.recaptureWindows();
    // Lines composed from named texts are composed again: the point list's
    // count, the fuel gauge's reading and the speedometer's unit.
    changed_ = QObject::connect(&language, &Language::languageChanged, [&app, monitor](int) {
        if (app.session.closing)
            return;
        if (monitor) {
            TrackMonitor& track = monitor->monitor;
            if (track.parts.host)
                track.parts.host->setCountText(restr(453) + QString::number(track.points.rowCount()));
        }
        app.seams.analysis.refresh_fuel_level();
        app.seams.monitor.refresh_speedometer();
    });
}

LanguageWiring::~LanguageWiring()
{
    QObject::disconnect(changed_);
}

std::unique_ptr<LanguageWiring> wireLanguage(App& app, MonitorWiring* monitor)
{
    return std::make_unique<LanguageWiring>(app, monitor);
}

}  // namespace corvane
