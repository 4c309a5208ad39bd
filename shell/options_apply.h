#pragma once
// Apply of the options dialog (the one operation behind its six "Применить"
// buttons), on the controls' values by objectName, without a window.
//
//  1. The embedded-server switch changed: only the switch is taken, the
//     connection file is written, and the program shuts down for a restart.
//  2. Every control's value is checked first (a port that is not a number
//     refuses the whole Apply: nothing is copied, nothing saved, the dialog
//     stays open); then the database name (Latin letters and digits, not
//     beginning with a digit).
//  3. Changed server values (networked server only) are tried with a test
//     connection first; a server that does not answer refuses the Apply.
//  4. A database name that the server does not list is offered for
//     creation; No, or a failed creation, leaves the dialog open.
//  5. Another database: the connection values, the name and lastUser "0"
//     go into the connection file and the program shuts down for a restart.
//  6. Otherwise every control is copied into its setting, with the side
//     effects on the main window (a port or group that is not a number in
//     range takes its default: the field is marked and the user told why), then the language is applied, everything
//     saved, the filter preset and the map picture refreshed.
// The connection file is written only on the way out of a completed Apply
// (steps 1, 5, 6), never while the dialog may stay open.
#include "shell/options_mapping.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace corvane {

class StatusLog;

class MessageBalloon;
struct Session;
struct Settings;

// Part of the database name rule of the database creation: Latin letters
// and digits only, not beginning with a digit, not empty.
bool isValidDatabaseName(const QString& name);

// The server part of a connection to test: host, user, password, port.
struct ServerValues {
    QString host;
    QString user;
    QString password;
    int port = 3306;
    bool operator==(const ServerValues&) const = default;
};

// What Apply asks of the shell: the settings saved, the polling timers
// stopped, the language, the filter preset and the map picture refreshed,
// the main window's switches. The options dialog implements it.
class OptionsShell {
public:
    virtual ~OptionsShell() = default;
    // Writes the settings: params.cip always, table params unless noDatabase.
    virtual void save_params() = 0;
    virtual void timers_off() = 0;
    virtual void setlanguage(int language) = 0;  // and refresh_sgs
    virtual void refresh_filters() = 0;
    virtual void clear_image() = 0;
    virtual void alarmsSwitched(bool useAlarms) = 0;  // chUseAlert
    virtual void player(bool shown) = 0;              // chPlayer
    // Marks the number fields that fell back to their defaults, before the
    // user is told why (the dialog marks them; nothing to mark without one).
    virtual void fellBack(const QList<OptionFieldError>& fields) { Q_UNUSED(fields); }
};

// The map's switches (the map wiring).
class OptionsMap {
public:
    virtual ~OptionsMap() = default;
    virtual void scrollBars(bool shown) = 0;  // chScroll
    virtual void dopInfo(bool shown) = 0;     // chDopInfo
};

// The program: the orderly shutdown without saving (close_tarvisk).
class OptionsProgram {
public:
    virtual ~OptionsProgram() = default;
    virtual void shutdown() = 0;
};

// The program's database work (the program implements it). Without this
// part the server values are taken untested, no database is created (the
// Apply stops) and the remote user id stays.
class OptionsDatabase {
public:
    virtual ~OptionsDatabase() = default;
    // Opens and closes a connection to a networked server; false with *error.
    virtual bool testConnection(const ServerValues& server, QString* error) = 0;
    // Creates the database `name` on the server that `server` names (the
    // private server while the embedded switch is on), tells the user how it
    // went and refills the list of databases; false when it was not created.
    virtual bool createDatabase(const ServerValues& server, const QString& name) = 0;
    // remoteUserId := -1: the remote side's user id is looked up again.
    virtual void resetRemoteUserId() = 0;
};

struct OptionsApplyParts {
    OptionsShell* shell = nullptr;
    OptionsMap* map = nullptr;
    OptionsProgram* program = nullptr;
    OptionsDatabase* database = nullptr;

    // The interface names of the parts that are not there.
    QStringList missing() const;
};

enum class ApplyOutcome {
    StayOpen,  // refused or not confirmed; nothing taken
    Restart,   // the program shuts down so that the user starts it again
    Accepted,  // everything copied and saved; the dialog closes with OK
};

// Named texts of Apply: the restart's title ("ВНИМАНИЕ!") and its texts
// for a changed server and a changed database; the question for a database
// the server does not have, with its title ("Внимание!").
inline constexpr int kRestartTitle = 1135;
inline constexpr int kServerChangedText = 1545;
inline constexpr int kBaseChangedText = 1544;
inline constexpr int kCreateBaseTitle = 485;
inline constexpr int kCreateBaseText = 1543;
// Named texts: title and text of a bad database name; of a server that does
// not answer.
inline constexpr int kBadBaseNameTitle = 1120;
inline constexpr int kBadBaseNameText = 1121;
inline constexpr int kServerFailedTitle = 169;
inline constexpr int kServerFailedText = 170;

class OptionsApply {
public:
    // `log`: the status log the apply's lines go to (kept; none: nowhere).
    OptionsApply(Settings& settings, Session& session, MessageBalloon& balloon, StatusLog* log = nullptr);

    OptionsApplyParts parts;

    // `knownBases`: the items of cbBase_name (the databases FillBases listed).
    ApplyOutcome apply(const OptionValues& values, const QStringList& knownBases);

    // The refusals of the last Apply's field check (empty when it passed).
    const QList<OptionFieldError>& fieldErrors() const { return errors_; }
    // The number fields of the last Apply that fell back to their defaults.
    const QList<OptionFieldError>& fallbacks() const { return fallbacks_; }

    // The shutdown for a restart: only the connection file written (the
    // tables keep what they hold), the closing flag and the polling timers
    // off, `text` shown as a warning, the program ended; it starts itself
    // again (Session::startAgain).
    void restart(const QString& text);

private:
    // The steps of apply.
    // The other kind of server: its values kept, then the restart.
    void switchServerKind(const OptionValues& values, bool embedded);
    // The field check; its refusals logged and shown.
    bool fieldsValid(const OptionValues& values);
    // An unchanged server, or a changed one that answers.
    bool serverAnswers(const ServerValues& server);
    // A database the server does not have, made once the user agrees.
    bool createDatabase(const ServerValues& server, const QString& name);
    void takeServer(const ServerValues& server);
    // Every value into the settings, with the side effects.
    void takeValues(const OptionValues& values, const QString& name, const ServerValues& server);

    // Says in the log that "localhost" with another port is reached by TCP.
    void noteLocalTcp(const QString& host, int port) const;
    void log(const QString& line) const;

    Settings& settings_;
    Session& session_;
    MessageBalloon& balloon_;
    StatusLog* log_ = nullptr;
    QList<OptionFieldError> errors_;
    QList<OptionFieldError> fallbacks_;
};

}  // namespace corvane
