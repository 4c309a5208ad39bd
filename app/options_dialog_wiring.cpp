#include "app/options_dialog_wiring.h"

#include "app/map_wiring.h"
#include "data/windows/object_dialogs.h"
#include "data/windows/tfmaddobject.h"
#include "data/windows/tfmsprobj.h"
#include "shell/app.h"
#include "shell/window_state.h"
#include "shell/windows/tfmoptions.h"

#include <memory>

namespace corvane {

void wireOptionsDialog(App& app, MapWiring& map)
{
    auto* options = app.forms.fmOptions.data();
    if (!options)
        return;
    // FormShow saves the settings with the window layout as it is now.
    WindowState* state = &map.windowState();
    QObject::connect(options, &TfmOptions::windowLayoutWanted, options, [state] { state->get_pos_windows(); });
    // The data source chosen here decides which object fields apply.
    options->setObjectDialogs(std::make_shared<ObjectDialogs>(app.forms.fmAddObject.data(), app.forms.fmSprObj.data()));
}

void unwireOptionsDialog(App& app)
{
    if (auto* options = app.forms.fmOptions.data()) {
        QObject::disconnect(options, &TfmOptions::windowLayoutWanted, nullptr, nullptr);
        options->setObjectDialogs(nullptr);
    }
}

}  // namespace corvane
