#include "app/map_wiring_options.h"

#include <QCheckBox>
#include <QPointer>

#include "app/map_wiring.h"
#include "shell/app.h"
#include "shell/windows/tfmoptions.h"

namespace corvane {

void wireMapOptions(App& app, MapWiring& wiring)
{
    auto* options = app.window<TfmOptions>(u"fmOptions");
    if (!options || !wiring.view())
        return;
    if (OptionsApply* applier = options->applier()) {
        QPointer<MapControls> controls = wiring.controls();
        OptionsApplyHooks& h = applier->hooks;
        if (!h.scrollBars)
            h.scrollBars = [controls](bool shown) {
                if (!controls)
                    return;
                controls->showScrollBars(shown);
                controls->setMenuCheck(controls->itScroll, shown);
            };
        if (!h.dopInfo)
            h.dopInfo = [controls](bool shown) {
                if (controls)
                    controls->setMenuCheck(controls->itDopInfo, shown);
            };
    }
    auto* chBlocks = options->findChild<QCheckBox*>(QStringLiteral("chBlocks"));
    if (!chBlocks)
        return;
    MapRenderer* map = &wiring.map;
    map->showBlockNames = chBlocks->isChecked();
    // toggled comes before clicked, so the dialog's own redraw on the click
    // already draws with the new state.
    QObject::connect(chBlocks, &QCheckBox::toggled, wiring.view(),
                     [map](bool on) { map->showBlockNames = on; });
}

}  // namespace corvane
