/*
 * Takes the program from its first show to a working main window. FormShow() drives it: the first
 * pass checks for another copy, sets the time zone, loads settings, opens the database and logs a
 * user in; a later pass skips those and sets the interface up and loads the data again. The work
 * is done by the interfaces in StartupParts, where a null part is skipped, and by the seams of
 * App. The phases share Session, whose closing flag stops the run between steps. A phase returning
 * false means that start-up must not go on.
 */
#include "shell/startup_sequence.h"

#include "shell/app.h"
#include "shell/busy_table.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/local_time.h"
#include "shell/startup_clock.h"
#include "shell/strings.h"
#include "platform/worker_call.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace corvane {
namespace {

// Named texts of start-up's messages.
constexpr int kSecondCopyTitle = 6;
constexpr int kSecondCopyText = 7;
constexpr int kServiceTitle = 10;
constexpr int kServiceText = 11;
constexpr int kDatabaseTitle = 124;
constexpr int kDatabaseText = 125;
constexpr int kLoginText = 1550;  // "Вход в программу:"

constexpr char kStartupFailedText[] =
    "Запуск программы прерван из-за ошибки: %1. Программа будет закрыта.";

// An exception_ptr cannot be inspected directly, so it is rethrown and sorted by type. The text is
// read as UTF-8 because the errors thrown in this sequence carry Russian literals.
QString exceptionText(std::exception_ptr e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return QString::fromUtf8(ex.what());
    } catch (...) {
        return QStringLiteral("неизвестная ошибка");
    }
}

// A text of the wait for a held table, in the language shown; the table's
// name in place of %1 (or "?" when the step did not say it).
QString busyTableText(const char* key, const char* russian, const QString& table)
{
    // The table's name is put in after the lookup, so a translated text has to keep its %1.
    return Language::instance()
        .windowText(QStringLiteral("Form1"), QString::fromLatin1(key), QString::fromUtf8(russian))
        .arg(table.isEmpty() ? QStringLiteral("?") : table);
}

}  // namespace

// The bias counts minutes to add to local time to reach GMT, so its sign is the reverse of the one
// shown. For -330, h is 5 and m is 30, giving "+05:30"; for 180, h is -3 and m is 0, giving
// "-03:00".
QString biasOffsetText(int biasMinutes)
{
    // H = -Trunc(Bias / 60), M = |the rest in minutes|; integer division
    // truncates toward zero as Trunc does.
    const int h = -(biasMinutes / 60);
    const int m = std::abs(biasMinutes % 60);
    return QString::fromLatin1(h < 0 ? "-" : "+") + QStringLiteral("%1").arg(std::abs(h), 2, 10, QLatin1Char('0'))
           + QLatin1Char(':') + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
}

// Builds the panel's text and, when tzOffset is given, the offset used for time conversions. The
// name follows daylight time at the moment `at`, while the offset in brackets stays the zone's
// standard one.
QString timeZonePanelText(const QTimeZone& zone, const QDateTime& at, bool seasonalTime,
                          double* tzOffset, const QLocale& names)
{
    // An invalid zone is replaced by UTC, so the calls below have a usable zone and the panel
    // shows +00:00.
    const QTimeZone z = zone.isValid() ? zone : QTimeZone(QTimeZone::utc());
    // Qt gives seconds east of GMT and the bias is minutes with the opposite sign: 10800 becomes
    // -180.
    const int biasMinutes = -z.standardTimeOffset(at) / 60;
    const bool daylight = z.hasDaylightTime() && z.isDaylightTime(at);
    if (tzOffset)
        *tzOffset = tzOffsetOf(z, at, seasonalTime);
    QString name = z.displayName(daylight ? QTimeZone::DaylightTime : QTimeZone::StandardTime,
                                 QTimeZone::LongName, names);
    // Qt may have no localized name for a zone; its id, such as Europe/Moscow, is shown then.
    if (name.isEmpty())
        name = QString::fromLatin1(z.id());
    return name + QStringLiteral(" (GMT") + biasOffsetText(biasMinutes) + QStringLiteral(") ");
}

// The names are written by hand, so a part added to the struct needs its own check here, or its
// absence goes unreported.
QStringList StartupParts::missing() const
{
    QStringList out;
    if (!program)
        out << QStringLiteral("StartupProgram");
    if (!frame)
        out << QStringLiteral("StartupFrame");
    if (!map)
        out << QStringLiteral("StartupMap");
    if (!monitor)
        out << QStringLiteral("StartupMonitor");
    if (!objects)
        out << QStringLiteral("StartupObjects");
    if (!updates)
        out << QStringLiteral("StartupUpdates");
    if (!planner)
        out << QStringLiteral("StartupPlanner");
    if (!archives)
        out << QStringLiteral("StartupArchives");
    if (!shifts)
        out << QStringLiteral("StartupShifts");
    if (!bookmarks)
        out << QStringLiteral("StartupBookmarks");
    if (!rasters)
        out << QStringLiteral("StartupRasters");
    return out;
}

StartupSequence::StartupSequence(App& app, StartupParts parts) : app_(app), parts_(parts)
{
}

void StartupSequence::log(const QString& line) const
{
    app_.statusLog.Memo_Lines_Add(line, true);
}

// Without a program part this is false, so the steps that read data are skipped.
bool StartupSequence::connected() const
{
    return parts_.program && parts_.program->isConnected();
}

// The flags are set before shutdown() so that code running during it already sees the program
// closing. With closing set, a later FormShow() returns at once.
void StartupSequence::endStartup()
{
    app_.session.noDatabase = true;
    app_.session.closing = true;
    if (parts_.program)
        parts_.program->shutdown();
}

// The first pass is the program's start, where a failure before the login ends the program. On a
// later pass the program is already in use, so the same failure in the interface steps is reported
// and the program stays open.
void StartupSequence::FormShow(bool firstPass)
{
    Session& s = app_.session;
    // The steps show dialogs and process events, so this method can be entered again while it is
    // still running; running_ turns the nested call away.
    if (s.closing || running_)
        return;
    // The local object's destructor clears the flag on each way out, early returns and exceptions
    // included.
    running_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{running_};

    if (firstPass) {
        try {
            startup_clock::mark("FormShow");
            if (!singleInstance())
                return;
            startup_clock::mark("single instance");
            if (parts_.frame)
                parts_.frame->resetPickers();
            // The window stays hidden until a user has logged in; login() shows it.
            if (parts_.frame)
                parts_.frame->showMainWindow(false);
            if (parts_.monitor)
                parts_.monitor->resetLamps();
            app_.seams.monitor.reset_alarm();
            timeZone();
            startup_clock::mark("time zone");
        } catch (...) {
            failBeforeLogin(exceptionText(std::current_exception()));
            return;
        }
        // The database phase reports its own failures, so nothing is shown here.
        if (!settingsAndDatabase())
            return;
    }

    // Interface per data source, language, archive date.
    try {
        if (parts_.frame)
            parts_.frame->showDataSourceControls(app_.settings.source());
        // At least one language is assumed because std::clamp needs an upper bound not below the
        // lower one; a count of 0 would make it -1. With three languages, a stored 7 becomes 2.
        const int languages = std::max(1, Language::instance().count());
        app_.settings.language = std::clamp<qint32>(app_.settings.language, 0, languages - 1);
        if (parts_.frame)
            parts_.frame->setlanguage(int(app_.settings.language));
        if (parts_.shifts)
            parts_.shifts->resetArchiveDate();
        startup_clock::mark("language set");
    } catch (...) {
        // Before the login there is no session to fall back on, so the first pass ends the program
        // here.
        if (firstPass) {
            failBeforeLogin(exceptionText(std::current_exception()));
        } else {
            app_.MyExcept(QStringLiteral("TForm1"), QStringLiteral("Form1"),
                          exceptionText(std::current_exception()));
        }
        return;
    }

    if (firstPass && !login())
        return;
    if (firstPass && parts_.program && !s.closing)
        parts_.program->offerNewDatabaseContents();

    // This catches its own failures, so finalLoads() still runs after a partial restore and can
    // clear the busy flag set there.
    restoreAndLoad(firstPass);
    if (!s.closing)
        finalLoads(firstPass);
}

// Two tests guard against a second copy: the process count finds one with the same executable
// name, and the lock finds one using the same data root under another name.
bool StartupSequence::singleInstance()
{
    const int copies = parts_.program ? parts_.program->runningCopies() : 1;
    QString why;
    // The count includes this process, so 2 already means another copy. The lock is not even tried
    // then, and `why` is filled only when the lock was refused.
    const bool locked = copies < 2 && (!parts_.program || parts_.program->lockDataRoot(&why));
    if (copies < 2 && locked)
        return true;
    // The log tells the two causes apart, while the user sees one message for both.
    log(copies >= 2 ? QStringLiteral("Уже запущена копия программы (%1 процесса)").arg(copies)
                    : QStringLiteral("Папка данных занята другой копией программы: %1").arg(why));
    app_.balloon.ask(restr(kSecondCopyTitle), restr(kSecondCopyText), BalloonKind::Warning,
                     BalloonButtons::Ok);
    endStartup();
    return false;
}

void StartupSequence::timeZone()
{
    showTimeZone(app_, parts_);
    // The zone's name follows a switch of the interface's language, for as
    // long as this sequence (and the program it starts) lives.
    if (!languageWatch_) {
        // The object is the connection's context: when it is destroyed with the sequence, Qt drops
        // the connection, so the lambda cannot run with a dead `this`. Creating it once keeps a
        // repeated call from connecting twice.
        languageWatch_ = std::make_unique<QObject>();
        QObject::connect(&Language::instance(), &Language::languageChanged, languageWatch_.get(),
                         [this](int) { showTimeZone(app_, parts_); });
    }
}

void StartupSequence::showTimeZone(App& app, const StartupParts& parts)
{
    const QTimeZone zone = parts.program ? parts.program->timeZone() : QTimeZone::systemTimeZone();
    const QDateTime at = parts.program ? parts.program->now() : QDateTime::currentDateTime();
    // Index 0 or below selects Russian zone names, and a higher index English ones.
    const QLocale names(Language::instance().currentIndex() <= 0 ? QLocale::Russian : QLocale::English);
    double offset = 0.0;
    const QString text = timeZonePanelText(zone, at, app.settings.seasonalTime, &offset, names);
    // The offset is more than display: acknowledgeAlarms() uses it to convert the local time to
    // the stored one.
    app.session.tzOffset = offset;
    if (parts.frame)
        parts.frame->setTimeZoneText(text);
}

// Tells the user, runs the table repair and ends the program. The repair has to come before
// endStartup(), which shuts the program down. An empty `why` leaves out the log line.
void StartupSequence::databaseUnusable(const QString& why)
{
    if (!why.isEmpty())
        log(QStringLiteral("База данных недоступна: %1").arg(why));
    app_.balloon.ask(restr(kDatabaseTitle), restr(kDatabaseText), BalloonKind::Error,
                     BalloonButtons::Ok);
    if (parts_.program)
        parts_.program->repair_tables();
    endStartup();
}

// Called from catch blocks up to and including the login; it puts the cause in both the log and
// the message, then ends the program.
void StartupSequence::failBeforeLogin(const QString& why)
{
    log(QStringLiteral("Ошибка запуска: %1").arg(why));
    app_.balloon.ask(QString::fromUtf8(kTitleError),
                     QString::fromUtf8(kStartupFailedText).arg(why), BalloonKind::Error,
                     BalloonButtons::Ok);
    endStartup();
}

// A held table makes the whole of databaseSteps() run again, from disconnecting to opening the
// tables, not just the step that failed.
bool StartupSequence::settingsAndDatabase()
{
    return waitWhileBusy([this](QString* busyTable) { return databaseSteps(busyTable); });
}

// Repeats `steps` until it answers something other than Busy or the time runs out. Since an
// attempt starts from the beginning, `steps` must bear being run again. On Ended it returns false
// without a message, because the step has dealt with that itself.
bool StartupSequence::waitWhileBusy(const std::function<DatabaseSteps(QString* busyTable)>& steps)
{
    QElapsedTimer waited;
    waited.start();
    QString told;
    bool toldOnce = false;
    for (;;) {
        QString table;
        const DatabaseSteps done = steps(&table);
        if (done != DatabaseSteps::Busy) {
            // The "free again" line is logged only if a waiting line went before it, so a normal
            // start stays silent.
            if (done == DatabaseSteps::Ready && toldOnce)
                log(busyTableText("startup.tableFree", "Таблица %1 освободилась, запуск продолжается", told));
            return done == DatabaseSteps::Ready;
        }
        // The limit is tested only after a Busy answer, so the steps run at least once even with a
        // limit of 0. Time spent inside the steps counts too.
        if (waited.elapsed() >= busyTableWaitMs_) {
            tableStillBusy(table);
            return false;
        }
        // One line is logged per held table, not per retry. toldOnce is needed as well because an
        // unknown table has an empty name, equal to the initial `told`.
        if (!toldOnce || table != told) {
            log(busyTableText("startup.tableWait", "Ожидание: таблица %1 занята другим рабочим местом…", table));
            told = table;
            toldOnce = true;
        }
        if (!pauseForBusyTable())
            return false;
    }
}

// Answers Ready when start-up may go on, Busy when the caller should retry, and Ended when the
// program is closing or the failure has already been reported.
StartupSequence::DatabaseSteps StartupSequence::databaseSteps(QString* busyTable)
{
    Session& s = app_.session;
    // A step that gave up waiting for a held table: the table's name when
    // the step knows it.
    const auto busy = [busyTable](std::exception_ptr e) {
        // A BusyTableError carries the table's name. Other exceptions are recognized by their
        // text, and the name then stays empty and is shown as "?".
        try {
            std::rethrow_exception(e);
        } catch (const BusyTableError& held) {
            *busyTable = held.table();
            return true;
        } catch (...) {
            return isBusyTableText(exceptionText(e));
        }
    };
    // The end asked for while a step waited (for its worker, for a held
    // table): the step gave up, and what failed or was left undone then is
    // neither damage nor a busy table. No further step runs: each would only
    // send statements the main thread waits on while the program ends.
    const auto ending = [&s] { return s.closing; };
    try {
        // A retry comes through here too, so the connection left by the attempt before is dropped
        // before the settings are loaded again.
        if (parts_.bookmarks)
            parts_.bookmarks->resetViewJump();
        if (parts_.program)
            parts_.program->disconnect_base();
        if (parts_.program)
            parts_.program->load_params();
        startup_clock::mark("settings loaded");
    } catch (...) {
        // The order of the tests matters: first an end asked for, then a held table, and only what
        // remains counts as damage. Taking a held table for damage would start a repair while
        // another workstation is using it.
        if (ending())
            return DatabaseSteps::Ended;
        if (busy(std::current_exception()))
            return DatabaseSteps::Busy;
        databaseUnusable(exceptionText(std::current_exception()));
        return DatabaseSteps::Ended;
    }
    if (ending())
        return DatabaseSteps::Ended;  // the settings store has ended the program itself, or the end was asked for

    // This must follow load_params(), since it overrides whatever value the settings brought, on a
    // retry as well.
    app_.settings.seasonalTime = false;

    if (!connected())
        return DatabaseSteps::Ready;  // start-up goes on without data
    try {
        if (parts_.program)
            parts_.program->upgrade_base();
        startup_clock::mark("schema upgraded");
        if (ending())
            return DatabaseSteps::Ended;
        // Tables are restructured only for a source that keeps one table per object, and before
        // openTables(), so they are opened in their final layout.
        if (perObjectTables(app_.settings.source()))
            if (parts_.program)
                parts_.program->restructure_base();
        if (ending())
            return DatabaseSteps::Ended;
        // A false answer is turned into an exception so that it takes the same path as a thrown
        // failure in the handler below.
        if (parts_.program && !parts_.program->openTables())
            throw std::runtime_error("таблицы базы данных не открываются");
        startup_clock::mark("tables opened");
    } catch (...) {
        if (ending())
            return DatabaseSteps::Ended;
        if (busy(std::current_exception()))
            return DatabaseSteps::Busy;
        databaseUnusable(exceptionText(std::current_exception()));
        return DatabaseSteps::Ended;
    }
    // openTables() can wait as well, so the end may have been asked for even though it succeeded.
    return ending() ? DatabaseSteps::Ended : DatabaseSteps::Ready;
}

bool StartupSequence::pauseForBusyTable()
{
    // The window stays alive while the table is waited for; a close asked
    // for meanwhile ends the wait and the start-up.
    EventWait pause;
    // The condition never becomes true, so the pause lasts the full kBusyTableRetryMs unless the
    // wait is given up.
    pause.until([] { return false; }, kBusyTableRetryMs);
    return !pause.gaveUp() && !programClosing() && !app_.session.closing;
}

// Unlike databaseUnusable(), this starts no repair: the table is in use elsewhere, not damaged.
void StartupSequence::tableStillBusy(const QString& table)
{
    const QString text = busyTableText("startup.tableBusy",
                                       "Таблица %1 занята другим рабочим местом или заданием обслуживания базы "
                                       "данных. Запустите программу позже.",
                                       table);
    log(text);
    app_.balloon.ask(restr(kDatabaseTitle), text, BalloonKind::Error, BalloonButtons::Ok);
    endStartup();
}

StartupSequence::DatabaseSteps StartupSequence::readUsers(QString* busyTable)
{
    // A failure of another kind is logged and leaves the administrator
    // alone in the list, as before.
    bool busy = false;
    // Only a failure marked as busy is worth a retry. Success and other failures both answer
    // Ready, so the login goes on with whatever list there is.
    if (app_.users.refresh_granted(&busy) || !busy)
        return DatabaseSteps::Ready;
    *busyTable = QStringLiteral("granted");
    // A close asked for during the read wins over the retry.
    return app_.session.closing ? DatabaseSteps::Ended : DatabaseSteps::Busy;
}

// Logs in the user named on the command line or the one chosen in the dialog. False means that the
// program is ending: by Cancel, after a repair, after a failure or by a close.
bool StartupSequence::login()
{
    Session& s = app_.session;
    Users& users = app_.users;
    try {
        // Without its rows the list would hold the administrator alone, and
        // a user's password would be refused as wrong.
        if (!waitWhileBusy([this](QString* busyTable) { return readUsers(busyTable); }))
            return false;
        startup_clock::mark("users read");
        int chosen = users.commandLineUser(s.commandLine);
        // A negative index means that the command line settled no user, so the dialog is shown.
        if (chosen < 0) {
            // With no frame the default answer is not accepted, which ends the program like a
            // Cancel.
            const LoginAnswer answer =
                parts_.frame ? parts_.frame->showLogin(users.lastUserIndex()) : LoginAnswer{};
            if (!answer.accepted) {
                endStartup();
                return false;
            }
            // Ticking the repair box replaces the login: the tables are repaired and the program
            // ends without anyone logged in.
            if (answer.repair) {
                if (parts_.program)
                    parts_.program->repair_tables();
                endStartup();
                return false;
            }
            chosen = answer.user;
        }
        // The dialog's answer starts at -1, so OK without a selected user is caught here and goes
        // to failBeforeLogin().
        if (!users.isValidIndex(chosen))
            throw std::runtime_error("пользователь не выбран");
        users.logIn(chosen);
        log(restr(kLoginText) + QLatin1Char(' ') + users.user(chosen).login);
        if (!s.closing)
            if (parts_.frame)
                parts_.frame->showMainWindow(true);
        app_.seams.intake.put_net(0);
        app_.seams.intake.reset_status_halvorn();
    } catch (...) {
        failBeforeLogin(exceptionText(std::current_exception()));
        return false;
    }
    // A close may have been asked for while the dialog was open or the window was being shown.
    return !s.closing;
}

void StartupSequence::restoreAndLoad(bool firstPass)
{
    Session& s = app_.session;
    Settings& st = app_.settings;
    Seams& seams = app_.seams;
    // A failure here skips the rest of these steps; start-up goes on.
    try {
        // The flag stays set beyond this method, also when a step throws; finalLoads() clears it.
        s.busy = true;
        if (parts_.map)
            parts_.map->restoreMapView();
        if (parts_.map)
            parts_.map->restoreControls();
        if (parts_.program)
            parts_.program->processEvents();
        // processEvents() may just have handled a close, so closing is tested again before the
        // window is shown.
        if (firstPass && !s.closing)
            if (parts_.frame)
                parts_.frame->showMainWindow(true);
        if (parts_.monitor)
            parts_.monitor->startTimers();
        if (parts_.map)
            parts_.map->restoreWindow();
        seams.geo.refresh_points();
        if (parts_.map)
            parts_.map->restoreShifts();
        if (parts_.map)
            parts_.map->restoreAllVehicles();
        if (parts_.map)
            parts_.map->restoreBookmarkBoxes();
        if (connected()) {
            seams.geo.refresh_tvBookMarks();
            seams.geo.refresh_tvLaidRoutes();
            // The objects are loaded once, on the first pass, and before refresh_objects()
            // refreshes the tree.
            if (firstPass)
                if (parts_.program)
                    parts_.program->refresh_all_objects();
            if (parts_.objects)
                parts_.objects->refresh_objects();
            seams.monitor.refresh_all_gps();
        }
        // The selection comes after the tree has been refreshed, so that the default object's
        // entry can be there to select.
        if (st.useDefaultObject)
            if (parts_.objects)
                parts_.objects->selection_object(int(st.defaultObject));
        seams.monitor.refresh_speedometer();
        seams.analysis.refresh_fuel_level();
        seams.geo.refresh_params_obj();
        if (parts_.map)
            parts_.map->refresh_color_primitives();
        if (parts_.rasters)
            parts_.rasters->refresh_user_color_alpha();
        if (st.checkUpdates)
            if (parts_.updates)
                parts_.updates->checking_updates(0);
    } catch (...) {
        log(QStringLiteral("Восстановление окна при запуске прервано: %1")
                .arg(exceptionText(std::current_exception())));
    }
}

// Acknowledges the alarms left from before this start in the name of the user who has just logged
// in. The time is taken once, so the tables get the same stamp.
void StartupSequence::acknowledgeAlarms()
{
    const Settings& st = app_.settings;
    const double stamp = localToStored(Now(), app_.session.tzOffset, st.seasonalTime);
    const QString login = app_.users.user(app_.session.curUserIndex).login;
    QStringList tables;
    // With one table per object the name is the prefix plus the object's id, so object 12 gives
    // sgps_coords12; with no objects nothing is acknowledged. Other sources share the single
    // gps_coords table.
    if (perObjectTables(st.source())) {
        const QVector<qint32> ids = parts_.program ? parts_.program->objectIds() : QVector<qint32>();
        for (qint32 id : ids)
            tables << QStringLiteral("sgps_coords") + QString::number(id);
    } else {
        tables << QStringLiteral("gps_coords");
    }
    for (const QString& table : tables)
        if (parts_.program)
            parts_.program->acknowledgeAlarms(table, stamp, login);
}

void StartupSequence::serviceLoginPrompt()
{
    Settings& st = app_.settings;
    const SourceKind& source = sourceKind(st.source());
    // One empty field is enough to count as missing, but the prompt appears only if the source
    // needs a service login under the current personal-account setting.
    const bool missing = st.serviceLogin.isEmpty() || st.servicePassword.isEmpty();
    if (!missing || !source.needsServiceLogin(st.usePersonalAccount))
        return;
    app_.balloon.ask(restr(kServiceTitle), restr(kServiceText), BalloonKind::Error,
                     BalloonButtons::Ok);
    // The dialog works on copies, so a Cancel leaves the stored login and password as they were.
    QString login = st.serviceLogin;
    QString password = st.servicePassword;
    // The demo button for a shared login, the personal-account box for the
    // personal account's.
    const bool personal = source.personalAccountLogin();
    // Exactly one of the two extras is shown, as the flags are opposites. New values are saved at
    // once, not left for the program's end.
    if (parts_.frame && parts_.frame->serviceLogin(!personal, personal, &login, &password)) {
        st.serviceLogin = login;
        st.servicePassword = password;
        app_.seams.shell.save_params();
    }
}

void StartupSequence::finalLoads(bool firstPass)
{
    Session& s = app_.session;
    Settings& st = app_.settings;
    Seams& seams = app_.seams;
    try {
        if (connected()) {
            if (st.useAlarms) {
                // Old alarms are acknowledged before refresh_alarm() runs. A later pass skips
                // this, so alarms raised during the session are not acknowledged behind the user's
                // back.
                if (firstPass)
                    acknowledgeAlarms();
                seams.monitor.refresh_alarm();
            }
            if (parts_.archives) {
                // With the cleanup task on, only the archive list is refreshed here; otherwise the
                // old messages are moved out now.
                if (st.cleanupTaskOn)
                    parts_.archives->refresh_olds();
                else
                    parts_.archives->refresh_archives();
            }
            if (parts_.program)
                parts_.program->refresh_bads();
            seams.intake.refresh_mess_halvorn();
            seams.monitor.refresh_schedule();
            seams.monitor.refresh_mas_schedule();
            seams.monitor.refresh_active_schedule();
        }
        if (parts_.map)
            parts_.map->refresh_layers();
        // Ends the busy state begun in restoreAndLoad(), with or without a database, before the
        // map is drawn.
        s.busy = false;
        if (parts_.monitor)
            parts_.monitor->clearStatusBoardBusy();
        seams.map.clear_image();
        seams.map.refresh_screen();
        if (parts_.map)
            parts_.map->resetBusyBox();

        // The run state is cleared before the timer starts, so the tasks do not begin with state
        // left by an earlier pass.
        if (parts_.planner) {
            parts_.planner->clearScheduledTaskState();
            parts_.planner->startCalendar();
        }

        serviceLoginPrompt();
        seams.monitor.vplan();
        // Start-up counts as pending until the service prompt has been answered and vplan() has
        // run.
        s.startupPending = false;

        // The switch is matched in either case, so -AT works too. It comes last, so tracking
        // starts after the loads above.
        for (const QString& arg : s.commandLine)
            if (arg.toLower() == QLatin1String("-at"))
                seams.intake.btAutoTrackingClick(true);
    } catch (...) {
        // The user is already logged in, so the failure is reported and the program stays open.
        app_.MyExcept(QStringLiteral("TForm1"), QStringLiteral("Form1"),
                      exceptionText(std::current_exception()));
    }
}

}  // namespace corvane
