#pragma once
// Copies of the working database and their restore: the database page's
// copy into an SQL file or a zip archive chosen with the save dialog, the
// planner's copy into backup/ of the data root, and the restore of the
// working database from such a file (the program restarts after it).
#include <QString>

namespace corvane {

class App;
class DataModule;
class DatabasePage;

class BaseBackup {
public:
    BaseBackup(App& app, DataModule& data, DatabasePage& page);

    // The page's copy: the file chosen (".sql" added), zipped when the
    // archive is ticked, the progress on the page; the outcome told.
    void copyOnPage();

    // The planned copy: backup/<db>_<stamp>.zip in the data root, with the
    // status log lines, the busy globe and the data controls locked
    // meanwhile. False with *error when it failed.
    bool plannedBackup(QString* error = nullptr);

    // The page's restore: the working database from the file chosen, on a
    // connection of its own; a file that does not load changes nothing.
    // After a restore the database's key-store settings go and the program
    // restarts.
    void restoreOnPage();

private:
    App& app_;
    DataModule& data_;
    DatabasePage& page_;
};

}  // namespace corvane
