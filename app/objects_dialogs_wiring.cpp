/*
 * Joins the groups dialog to a connection source, to the name dialog and to the application's
 * error handler. Without the groups dialog the constructor sets up nothing, and errors_ stays an
 * empty connection.
 */
#include "app/objects_dialogs_wiring.h"

#include "data/windows/tfmaddgrpobj.h"
#include "data/windows/tfmsprgroups.h"
#include "shell/app.h"
#include "data/connection.h"

namespace corvane {

ObjectDialogsWiring::ObjectDialogsWiring(App& app, ConnectionSource* connections) : app_(app)
{
    auto* groups = app.forms.fmSprGroups.data();
    if (!groups)
        return;
    groups->setConnections(connections);
    groups->setNameDialog(app.forms.fmAddGrpObj.data());
    // The application-wide handler: the status log and the error panel.
    errors_ = QObject::connect(groups, &TfmSprGroups::errorRaised, groups,
                               [&app, groups](const QString& text) { app.MyExcept(groups, text); });
}

ObjectDialogsWiring::~ObjectDialogsWiring()
{
    if (auto* groups = app_.forms.fmSprGroups.data()) {
        // The source is taken back here because the dialog may outlive this wiring.
        groups->setConnections(nullptr);
        QObject::disconnect(errors_);
    }
}

}  // namespace corvane
