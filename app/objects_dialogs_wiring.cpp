#include "app/objects_dialogs_wiring.h"

#include "data/windows/tfmaddgrpobj.h"
#include "data/windows/tfmsprgroups.h"
#include "shell/app.h"

namespace corvane {

ObjectDialogsWiring::ObjectDialogsWiring(App& app, std::function<QSqlDatabase()> database) : app_(app)
{
    auto* groups = app.window<TfmSprGroups>(u"fmSprGroups");
    if (!groups)
        return;
    groups->setDatabase(std::move(database));
    groups->setNameDialog(app.window<TfmAddGrpObj>(u"fmAddGrpObj"));
    // The application-wide handler: the status log and the error panel.
    groups->setErrorSink([&app, groups](const QString& text) { app.MyExcept(groups, text); });
}

ObjectDialogsWiring::~ObjectDialogsWiring()
{
    if (auto* groups = app_.window<TfmSprGroups>(u"fmSprGroups")) {
        groups->setDatabase(nullptr);
        groups->setErrorSink(nullptr);
    }
}

}  // namespace corvane
