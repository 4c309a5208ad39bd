#pragma once
// The start-up sequence that the main window's show handler (FormShow)
// runs: on the first pass the single-instance test, the time zone, the
// settings and the database with its upgrade, the login; on every pass the
// interface per data source, the language, the restoring of the controls,
// the timers and the first loads of the data views. The refresh pass runs
// after the options dialog and skips what belongs to the first start only.
//
// The sequence is a plain class: it calls the shell itself (users,
// settings, session, balloon) and reaches everything else through the App's
// seams and the StartupHooks below, which the program fills when it wires
// the subsystems together. An unset hook does nothing (a check hook counts
// as "no").
//
// Failures: a start-up that cannot go on (a second copy, the settings or the
// database unusable, the login refused, anything failing before the login)
// shows its message and ends in the orderly shutdown without saving; a
// failure while the controls are restored and the views are loaded is
// logged and start-up goes on; a failure in the final loads reaches the
// application's exception handler.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVector>

#include <functional>

namespace corvane {

class App;

// What the login dialog answered.
struct LoginAnswer {
    bool accepted = false;  // closed with OK
    bool repair = false;    // "Проверка и ремонт таблиц базы данных" ticked
    int user = -1;          // the selected entry of the users list
};

struct StartupHooks {
    // -- single instance --
    // Running programs with this program's executable name, this one included.
    std::function<int()> runningCopies;
    // Takes the data root's lock for the whole run; false (with *why) when
    // another program holds it.
    std::function<bool(QString* why)> lockDataRoot;

    // -- main window --
    std::function<void()> resetPickers;             // the period pickers to today
    std::function<void(bool visible)> showMainWindow;
    std::function<void()> resetLamps;               // lamp animation phases
    std::function<void(const QString& text)> setTimeZoneText;  // status panel 3
    std::function<void()> resetViewJump;            // the pending view jump
    std::function<void(int dataSource)> showDataSourceControls;
    std::function<void(int language)> setlanguage;  // and refresh_sgs
    std::function<void()> resetArchiveDate;         // dt1_1 := today - oldDataDays + 1
    std::function<void()> processEvents;
    std::function<void()> startTimers;              // the monitor's tmTracking and tmLamps
    std::function<void()> resetBusyBox;             // the map's busy box to its margin
    std::function<void()> clearStatusBoardBusy;

    // -- time zone: the workstation's zone and the clock; default the system's --
    std::function<QTimeZone()> timeZone;
    std::function<QDateTime()> now;

    // -- settings and database --
    std::function<void()> disconnect_base;
    std::function<void()> load_params;      // may throw
    std::function<bool()> isConnected;      // the connection in use
    std::function<void()> upgrade_base;     // throws when the database is unusable
    std::function<void()> restructure_base; // data-source mode 6
    std::function<bool()> openTables;       // bookmarks ... races
    std::function<void()> repair_tables;
    std::function<void(const QString& sql)> runsqlWaiting;  // runsql(sql, 1)

    // -- login --
    // Shows the login dialog modally with `preselected` selected.
    std::function<LoginAnswer(int preselected)> showLogin;

    // -- restoring the window state from the settings --
    std::function<void()> restoreMapView;       // centre and zoom
    std::function<void()> restoreControls;      // switches, dialogs' controls, panels, ribbon
    std::function<void()> restoreWindow;        // position, size, instruments panel
    std::function<void()> restoreShifts;        // the shifts panel
    std::function<void()> restoreAllVehicles;   // all-vehicles buttons, scroll bars, clear map
    std::function<void()> restoreBookmarkBoxes; // the two bookmark visibility boxes

    // -- data views --
    std::function<void()> refresh_all_objects;
    std::function<void()> refresh_objects;          // the objects tree
    std::function<void(int position)> selection_object;
    std::function<QVector<qint32>()> objectIds;     // id_obj of allObjects, in order
    std::function<void()> refresh_bads;
    std::function<void()> refresh_olds;
    std::function<void()> refresh_archives;
    std::function<void()> refresh_color_primitives;
    std::function<void()> refresh_user_color_alpha;
    std::function<void()> refresh_layers;
    std::function<void(int manual)> checking_updates;
    std::function<void()> clearScheduledTaskState;  // run state of the five scheduled tasks

    // -- the service login prompt (fmService): shows the dialog with the
    // current values and the demo button / personal-account box as given;
    // true on OK with the new values in *login and *password.
    std::function<bool(bool showDemo, bool showCab, QString* login, QString* password)>
        serviceLogin;

    // -- the orderly shutdown without saving and without power-off --
    std::function<void()> shutdown;
};

// The status panel text of a zone at a moment: the zone's standard name (its
// daylight name while daylight time runs) + " (GMT+hh:mm) ". The offset is
// always the standard one. *tzOffset (when given) receives minus the
// standard offset in days, one hour less in daylight time when seasonalTime
// is set.
QString timeZonePanelText(const QTimeZone& zone, const QDateTime& at, bool seasonalTime,
                          double* tzOffset = nullptr);
// "+05:30", "-10:00": the sign and the standard offset of a bias in minutes
// (UTC minus local).
QString biasOffsetText(int biasMinutes);

// The statement that acknowledges every unacknowledged alarm of `table` as
// `login`, stamped with the stored time `stamp` (a day count).
QString acknowledgeAlarmsStatement(const QString& table, double stamp, const QString& login);

class StartupSequence {
public:
    StartupSequence(App& app, StartupHooks hooks = {});

    StartupHooks& hooks() { return hooks_; }

    // FormShow: the first pass when firstPass is set, else the refresh pass.
    // A pass asked for while another one runs (from a message dispatched by
    // one of its dialogs or waits) is dropped.
    void FormShow(bool firstPass);
    bool isRunning() const { return running_; }

    // The steps, for the tests and the refresh pass.
    // Step 2: false when another copy runs (the warning and the shutdown
    // have then happened).
    bool singleInstance();
    // Step 5.
    void timeZone();
    // Steps 6 to 9: false when start-up ended.
    bool settingsAndDatabase();
    // Step 14: false when start-up ended.
    bool login();

private:
    bool connected() const;
    void endStartup();
    void databaseUnusable(const QString& why);
    void failBeforeLogin(const QString& why);
    void restoreAndLoad(bool firstPass);
    void finalLoads(bool firstPass);
    void acknowledgeAlarms();
    void serviceLoginPrompt();
    void log(const QString& line) const;

    App& app_;
    StartupHooks hooks_;
    bool running_ = false;
};

}  // namespace corvane
