#pragma once
// The small dialogs of the objects directory in the running program: the
// groups directory `fmSprGroups` reads and changes sgroups_objects on a
// worker connection with the run's parameters, names its groups through the program's own name
// dialog `fmAddGrpObj` (which keeps its text between uses), and reports a
// failing statement through the application-wide handler (status log and
// error panel). The directory and the properties
// dialog open these dialogs; this only joins them to the run.
#include <QObject>

namespace corvane {

class App;
class ConnectionSource;

class ObjectDialogsWiring {
public:
    // `connections` outlives the wiring.
    ObjectDialogsWiring(App& app, ConnectionSource* connections);
    // Leaves the dialogs without the run's connection.
    ~ObjectDialogsWiring();
    ObjectDialogsWiring(const ObjectDialogsWiring&) = delete;
    ObjectDialogsWiring& operator=(const ObjectDialogsWiring&) = delete;

private:
    App& app_;
    QMetaObject::Connection errors_;
};

}  // namespace corvane
