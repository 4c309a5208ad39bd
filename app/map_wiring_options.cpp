#include "app/map_wiring_options.h"

#include <QCheckBox>

#include "app/map_wiring.h"
#include "shell/app.h"

namespace corvane {

void wireMapOptions(App& app, MapWiring& wiring)
{
    QObject* options = app.window(u"fmOptions");
    auto* chBlocks = options ? options->findChild<QCheckBox*>(QStringLiteral("chBlocks")) : nullptr;
    if (!chBlocks || !wiring.view())
        return;
    MapRenderer* map = &wiring.map;
    map->showBlockNames = chBlocks->isChecked();
    // toggled comes before clicked, so the dialog's own redraw on the click
    // already draws with the new state.
    QObject::connect(chBlocks, &QCheckBox::toggled, wiring.view(),
                     [map](bool on) { map->showBlockNames = on; });
}

}  // namespace corvane
