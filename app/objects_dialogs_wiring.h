#pragma once
// The small dialogs of the objects directory in the running program: the
// groups directory `fmSprGroups` reads and changes sgroups_objects on the
// connection in use, names its groups through the program's own name
// dialog `fmAddGrpObj` (which keeps its text between uses), and reports a
// failing statement through the application-wide handler (status log and
// error panel). The directory and the properties
// dialog open these dialogs; this only joins them to the run.
#include <QObject>

namespace corvane {

class App;
class DatabaseConnection;

class ObjectDialogsWiring {
public:
    // `database` outlives the wiring.
    ObjectDialogsWiring(App& app, const DatabaseConnection* database);
    // Leaves the dialogs without the run's connection.
    ~ObjectDialogsWiring();
    ObjectDialogsWiring(const ObjectDialogsWiring&) = delete;
    ObjectDialogsWiring& operator=(const ObjectDialogsWiring&) = delete;

private:
    App& app_;
    QMetaObject::Connection errors_;
};

}  // namespace corvane
