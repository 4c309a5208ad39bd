#include "app/map_wiring_options.h"

#include <QCheckBox>

#include "app/map_wiring.h"
#include "shell/app.h"
#include "shell/windows/tfmoptions.h"

namespace corvane {

void wireMapOptions(App& app, MapWiring& wiring)
{
    auto* options = app.forms.fmOptions.data();
    if (!options || !wiring.view())
        return;
    if (OptionsApply* applier = options->applier())
        applier->parts.map = &wiring;
    QCheckBox* chBlocks = options->chBlocks;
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
