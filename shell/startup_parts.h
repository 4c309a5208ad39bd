#pragma once
// What the start-up sequence asks of the subsystems, one small interface per
// owner. The program hands each one to the sequence (StartupParts) when it
// wires the subsystems together; a part that is not there is listed by
// StartupSequence::missingParts(), and the whole-program wiring test holds
// that list against the program's pending list (app/pending.h).
#include "shell/data_source.h"
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVector>

namespace corvane {

// What the login dialog answered.
struct LoginAnswer {
    bool accepted = false;  // closed with OK
    bool repair = false;    // "Проверка и ремонт таблиц базы данных" ticked
    int user = -1;          // the selected entry of the users list
};

// The program itself: the single instance, the clock, the settings and the
// database, the objects, and the orderly shutdown without saving.
class StartupProgram {
public:
    virtual ~StartupProgram() = default;
    // Running programs with this program's executable name, this one included.
    virtual int runningCopies() = 0;
    // Takes the data root's lock for the whole run; false (with *why) when
    // another program holds it.
    virtual bool lockDataRoot(QString* why) = 0;
    // The workstation's zone and the clock.
    virtual QTimeZone timeZone() = 0;
    virtual QDateTime now() = 0;
    virtual void processEvents() = 0;

    virtual void disconnect_base() = 0;
    virtual void load_params() = 0;      // may throw
    virtual bool isConnected() = 0;      // the connection in use
    virtual void upgrade_base() = 0;     // throws when the database is unusable
    virtual void restructure_base() = 0; // data-source mode 6
    virtual bool openTables() = 0;       // bookmarks ... races
    virtual void repair_tables() = 0;
    // Every unacknowledged alarm of `table` acknowledged as `login` at the
    // stored time `stamp`; the window stays alive while it runs.
    virtual void acknowledgeAlarms(const QString& table, double stamp, const QString& login) = 0;

    virtual void refresh_all_objects() = 0;
    virtual QVector<qint32> objectIds() = 0;  // id_obj of allObjects, in order
    virtual void refresh_bads() = 0;
    // After the login: a program database made by this start-up is offered
    // the demonstration data, the settlements directory and the map files,
    // as the options page's creation offers them.
    virtual void offerNewDatabaseContents() = 0;

    // The orderly shutdown without saving and without power-off.
    virtual void shutdown() = 0;
};

// The main window and the dialogs start-up shows.
class StartupFrame {
public:
    virtual ~StartupFrame() = default;
    virtual void resetPickers() = 0;  // the period pickers to today
    virtual void showMainWindow(bool visible) = 0;
    virtual void setTimeZoneText(const QString& text) = 0;  // status panel 3
    virtual void showDataSourceControls(DataSource source) = 0;
    virtual void setlanguage(int language) = 0;  // and refresh_sgs
    // Shows the login dialog modally with `preselected` selected.
    virtual LoginAnswer showLogin(int preselected) = 0;
    // The service login prompt (fmService): shows the dialog with the current
    // values and the demo button / personal-account box as given; true on OK
    // with the new values in *login and *password.
    virtual bool serviceLogin(bool showDemo, bool showCab, QString* login, QString* password) = 0;
};

// The map: restoring the window state from the settings, the layer strip,
// the vector style presets, the busy box.
class StartupMap {
public:
    virtual ~StartupMap() = default;
    virtual void restoreMapView() = 0;        // centre and zoom
    virtual void restoreControls() = 0;       // switches, dialogs' controls, panels, ribbon
    virtual void restoreWindow() = 0;         // position, size, instruments panel
    virtual void restoreShifts() = 0;         // the shifts panel
    virtual void restoreAllVehicles() = 0;    // all-vehicles buttons, scroll bars, clear map
    virtual void restoreBookmarkBoxes() = 0;  // the two bookmark visibility boxes
    virtual void refresh_layers() = 0;
    virtual void refresh_color_primitives() = 0;
    virtual void resetBusyBox() = 0;  // the map's busy box to its margin
};

// Monitoring: the lamps, their timers, the status board.
class StartupMonitor {
public:
    virtual ~StartupMonitor() = default;
    virtual void resetLamps() = 0;  // lamp animation phases
    virtual void startTimers() = 0; // tmTracking and tmLamps
    virtual void clearStatusBoardBusy() = 0;
};

// The objects tree.
class StartupObjects {
public:
    virtual ~StartupObjects() = default;
    virtual void refresh_objects() = 0;
    virtual void selection_object(int position) = 0;
};

// The bookmarks: a bookmark jump left pending is forgotten before the
// settings are read again.
class StartupBookmarks {
public:
    virtual ~StartupBookmarks() = default;
    virtual void resetViewJump() = 0;
};

// The rasters panel: its key colour sample painted with the key colour.
class StartupRasters {
public:
    virtual ~StartupRasters() = default;
    virtual void refresh_user_color_alpha() = 0;
};

// The shifts panel: its date picker dt1_1 := today - oldDataDays + 1, taken
// once the settings are read.
class StartupShifts {
public:
    virtual ~StartupShifts() = default;
    virtual void resetArchiveDate() = 0;
};

// The archives of old messages: the archive list, or the cleanup of old
// messages (which refills the list).
class StartupArchives {
public:
    virtual ~StartupArchives() = default;
    virtual void refresh_olds() = 0;
    // The messages moved out.
    virtual qint32 refresh_archives() = 0;
};

// The maintenance planner: the run state of its five tasks cleared, then its
// timer started when a task is enabled.
class StartupPlanner {
public:
    virtual ~StartupPlanner() = default;
    virtual void clearScheduledTaskState() = 0;
    virtual void startCalendar() = 0;
};

// The update check, run at start-up when checkUpdates is set.
class StartupUpdates {
public:
    virtual ~StartupUpdates() = default;
    // manual is 0 at start-up: then only a newer version is reported.
    virtual void checking_updates(int manual) = 0;
};

struct StartupParts {
    StartupProgram* program = nullptr;
    StartupFrame* frame = nullptr;
    StartupMap* map = nullptr;
    StartupMonitor* monitor = nullptr;
    StartupObjects* objects = nullptr;
    StartupUpdates* updates = nullptr;
    StartupPlanner* planner = nullptr;
    StartupArchives* archives = nullptr;
    StartupShifts* shifts = nullptr;
    StartupBookmarks* bookmarks = nullptr;
    StartupRasters* rasters = nullptr;

    // The interface names of the parts that are not there.
    QStringList missing() const;
};

}  // namespace corvane
