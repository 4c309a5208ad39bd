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
// seams and the owners' interfaces of shell/startup_parts.h, which the
// program hands over when it wires the subsystems together. The steps of a
// part that is not there are left out (missingParts() names it; the program
// owes only what app/pending.h lists).
//
// Failures: a start-up that cannot go on (a second copy, the settings or the
// database unusable, the login refused, anything failing before the login)
// shows its message and ends in the orderly shutdown without saving; a
// failure while the controls are restored and the views are loaded is
// logged and start-up goes on; a failure in the final loads reaches the
// application's exception handler.
//
// A table another workstation holds is not a damaged database: when the
// settings and database steps (or the read of the users for the login)
// give up waiting for a table's lock, the sequence says which table it
// waits for and runs the steps again, the window alive between the tries,
// for at most kBusyTableWaitMs; past that it says that the table is busy
// and ends as above, repairing nothing.
#include "shell/data_source.h"

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVector>

#include "shell/startup_parts.h"

#include <functional>
#include <memory>

namespace corvane {

class App;

// How long start-up waits for a table another workstation holds before it
// gives up, and the pause between its tries.
inline constexpr int kBusyTableWaitMs = 45000;
inline constexpr int kBusyTableRetryMs = 500;

// The status panel text of a zone at a moment: the zone's standard name (its
// daylight name while daylight time runs) in the language of `names` (the
// interface's) + " (GMT+hh:mm) ". The offset is
// always the standard one. *tzOffset (when given) receives minus the
// standard offset in days, one hour less in daylight time when seasonalTime
// is set.
QString timeZonePanelText(const QTimeZone& zone, const QDateTime& at, bool seasonalTime,
                          double* tzOffset = nullptr, const QLocale& names = QLocale(QLocale::Russian));
// "+05:30", "-10:00": the sign and the standard offset of a bias in minutes
// (UTC minus local).
QString biasOffsetText(int biasMinutes);

class StartupSequence {
public:
    explicit StartupSequence(App& app, StartupParts parts = {});

    StartupParts& parts() { return parts_; }
    QStringList missingParts() const { return parts_.missing(); }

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
    // The time zone's panel text in the interface's language; tzOffset.
    static void showTimeZone(App& app, const StartupParts& parts);
    // Steps 6 to 9: false when start-up ended.
    bool settingsAndDatabase();
    // How long settingsAndDatabase() and login() wait for a held table
    // (tests lower it).
    void setBusyTableWaitMs(int ms) { busyTableWaitMs_ = ms; }
    // Step 14: false when start-up ended. The users are read first; a
    // granted table another workstation holds is waited for as the
    // database steps wait, so the dialog never offers a list without them.
    bool login();

private:
    enum class DatabaseSteps { Ready, Ended, Busy };
    // Runs `steps` until it is not Busy, saying which table it waits for,
    // at most busyTableWaitMs_; false when start-up ended.
    bool waitWhileBusy(const std::function<DatabaseSteps(QString* busyTable)>& steps);
    DatabaseSteps databaseSteps(QString* busyTable);
    DatabaseSteps readUsers(QString* busyTable);
    bool pauseForBusyTable();
    void tableStillBusy(const QString& table);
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
    StartupParts parts_;
    bool running_ = false;
    int busyTableWaitMs_ = kBusyTableWaitMs;
    std::unique_ptr<QObject> languageWatch_;  // context of the zone name's language follow-up
};

}  // namespace corvane
