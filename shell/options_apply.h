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
//     effects on the main window, then the language is applied, everything
//     saved, the filter preset and the map picture refreshed.
// The connection file is written only on the way out of a completed Apply
// (steps 1, 5, 6), never while the dialog may stay open.
#include "shell/options_mapping.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace corvane {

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

struct OptionsApplyHooks {
    // Writes the settings: params.cip always, table params unless noDatabase.
    std::function<void()> save_params;
    // Stops the polling timers (timers_off).
    std::function<void()> timers_off;
    // The orderly shutdown without saving (close_tarvisk).
    std::function<void()> shutdown;
    // Opens and closes a connection to a networked server; false with *error.
    // Unset: the values are taken untested.
    std::function<bool(const ServerValues& server, QString* error)> testConnection;
    // Creates the database `name` (btCreateBaseClick); false when it was not
    // created. Unset: nothing is created and the Apply stops.
    std::function<bool(const QString& name)> createDatabase;
    // setlanguage and refresh_sgs.
    std::function<void(int language)> setlanguage;
    std::function<void()> refresh_filters;
    std::function<void()> clear_image;
    // remoteUserId := -1: the remote side's user id is looked up again.
    std::function<void()> resetRemoteUserId;
    // Main-window effects of the copied switches.
    std::function<void(bool useAlarms)> alarmsSwitched;  // chUseAlert
    std::function<void(bool shown)> scrollBars;          // chScroll
    std::function<void(bool shown)> dopInfo;             // chDopInfo
    std::function<void(bool shown)> player;              // chPlayer
};

enum class ApplyOutcome {
    StayOpen,  // refused or not confirmed; nothing taken
    Restart,   // the program shuts down so that the user starts it again
    Accepted,  // everything copied and saved; the dialog closes with OK
};

// The fixed texts of Apply.
inline constexpr char kServerChangedText[] =
    "Произошла смена сервера MySQL. Необходима перезагрузка программы!";
inline constexpr char kBaseChangedText[] = "Произошла смена базы. Необходима перезагрузка программы!";
inline constexpr char kCreateBaseText[] = "Заданная Вами база не существует! Создать ее?";
// Named texts: title and text of a bad database name; of a server that does
// not answer.
inline constexpr int kBadBaseNameTitle = 1120;
inline constexpr int kBadBaseNameText = 1121;
inline constexpr int kServerFailedTitle = 169;
inline constexpr int kServerFailedText = 170;

class OptionsApply {
public:
    using LogSink = std::function<void(const QString& line)>;

    OptionsApply(Settings& settings, Session& session, MessageBalloon& balloon, LogSink log = {});

    OptionsApplyHooks hooks;

    // `knownBases`: the items of cbBase_name (the databases FillBases listed).
    ApplyOutcome apply(const OptionValues& values, const QStringList& knownBases);

    // The refusals of the last Apply's field check (empty when it passed).
    const QList<OptionFieldError>& fieldErrors() const { return errors_; }

private:
    void restart(const QString& text);
    void log(const QString& line) const;

    Settings& settings_;
    Session& session_;
    MessageBalloon& balloon_;
    LogSink log_;
    QList<OptionFieldError> errors_;
};

}  // namespace corvane
