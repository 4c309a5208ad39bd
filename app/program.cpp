/*
 * Owns the database side of a run and connects it to the App's windows: data module, private
 * server, settings store, and the loaders and writers of objects. The constructor builds the
 * parts; wire() then joins them to each other and sets the shell's seams last. openLocal brings up
 * the server if it is a private one, finds or creates the database and connects. The settings
 * store reaches these steps through a small host class, whose check of the database also leaves
 * the schema names for takeSchemaRead. Loads, reloads and direct saves of objects first deal with
 * the background state writer, so that older states do not overwrite newer ones.
 */
#include "app/language_memory.h"
#include "app/program.h"

#include "analysis/windows/reports_panel.h"

#include "data/early_server_start.h"
#include "data/first_run.h"
#include "app/program_bases.h"
#include "app/program_options.h"
#include "app/program_shutdown.h"
#include "app/program_startup.h"
#include "data/data_module.h"
#include "data/program_database.h"
#include "data/new_objects_queue.h"
#include "data/objects_reloader.h"
#include "data/object_rights.h"
#include "data/objects.h"
#include "data/objects_loader.h"
#include "data/object_state_writer.h"
#include "data/settings_writer.h"
#include "data/write_waits.h"
#include "data/restructure.h"
#include "data/schema_upgrade.h"
#include "data/table_repair.h"
#include "data/windows/tfmready.h"
#include "data/windows/tfmsetmysql.h"
#include "intake/windows/tfmservice.h"
#include "map/tile_cache.h"
#include "map/tile_sources.h"
#include "platform/appdir.h"
#include "app/updater_hand_over.h"
#include "platform/instance_lock.h"
#include "platform/power_off.h"
#include "platform/private_db_server.h"
#include "platform/process_list.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/language.h"
#include "shell/message_balloon.h"
#include "shell/settings.h"
#include "shell/settings_store.h"
#include "shell/shutdown.h"
#include "shell/startup_sequence.h"
#include "shell/startup_clock.h"
#include "shell/windows/status_panels.h"
#include "data/users_window_store.h"
#include "shell/windows/tfmadmin.h"
#include "shell/windows/tfmautorize.h"
#include "shell/windows/tfmoptions.h"
#include "shell/windows/tform1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QThread>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include <stdexcept>
#include <system_error>

#include <unistd.h>

namespace corvane {
namespace {

constexpr int kServerStartText = 1549;  // "Запуск сервера базы данных"

// What the logged-in user may see, from the users list.
class UsersObjectRights : public ObjectRights {
public:
    // Keeps the App and looks up the current user on each call, so a change of login takes effect
    // without making a new object. An invalid user index gives an empty list of objects.
    explicit UsersObjectRights(const App& app) : app_(app) {}
    bool seesAllObjects() const override { return Users::isAdministrator(app_.session.curUserIndex); }
    QVector<qint32> allowedObjects() const override
    {
        const Users& users = app_.users;
        const int i = app_.session.curUserIndex;
        return users.isValidIndex(i) ? users.user(i).objects : QVector<qint32>();
    }

private:
    const App& app_;
};

}  // namespace

// Counts running copies, not processes: a process whose parent bears the same name belongs to its
// parent's copy. With 100 (parent 1), 101 (parent 100) and 200 (parent 1), all of this name and
// user, 101 is skipped and the result is 2.
int countRunningCopies(const QList<ProcessInfo>& processes, qint64 uid)
{
    const QString name = QString::fromLatin1(kExecutableName);
    // Gathered in a pass of its own, because a child may stand in the list before its parent.
    // Processes marked as ending are included here, so their children are not counted as copies
    // either.
    QSet<qint64> named;
    for (const ProcessInfo& p : processes)
        if (p.uid == uid && p.programName.compare(name, Qt::CaseInsensitive) == 0)
            named.insert(p.pid);
    int n = 0;
    for (const ProcessInfo& p : processes)
        if (named.contains(p.pid) && !named.contains(p.ppid) && !ProcessList::markedEnding(p))
            ++n;
    return n;
}

int countRunningCopies()
{
    // Only the processes whose kernel name begins with the executable's are
    // read whole: the start-up waits for this count before the server
    // starts, and reading every process on the machine took several times
    // as long.
    return countRunningCopies(ProcessList::withKernelNameStarting(QString::fromLatin1(kExecutableName)),
                              qint64(::getuid()));
}

// The options are moved into options_, so the body must use the member and not the parameter. The
// data module, the objects, the state writer and the rights come first, as the parts made in the
// body are built on them.
Program::Program(App& app, ProgramOptions options)
    : app_(app),
      options_(std::move(options)),
      data_(std::make_unique<DataModule>(app.settings, app.session)),
      objects_(std::make_unique<Objects>()),
      stateWriter_(std::make_unique<ObjectStateWriter>()),
      rights_(std::make_unique<UsersObjectRights>(app)),
      store_(std::make_unique<SettingsStore>(
          app.settings, app.session, app.balloon,
          [&app](const QString& line, bool append) { app.statusLog.Memo_Lines_Add(line, append); })),
      lock_(std::make_unique<InstanceLock>())
{
    // A power-off given in the options is used as it is; otherwise one is made and owned here.
    // This has to be settled before Shutdown is built below, which receives the pointer.
    if (!options_.powerOff) {
        systemPowerOff_ = std::make_unique<SystemPowerOff>();
        options_.powerOff = systemPowerOff_.get();
    }
    // The source is handed over as a function, so it can be asked for at the time of a read and
    // then holds the connection settings, rights and time offset of that moment.
    newObjects_ = std::make_unique<NewObjectsQueue>(*objects_, [this] { return objectsReadSource(); });
    reloader_ = std::make_unique<ObjectsReloader>(*objects_, [this] {
        ObjectsReloadSource s;
        s.read = objectsReadSource();
        // The read takes each object's state from its row: states the writer
        // has not written yet are written first, on the reader's connection
        // (the writer's own save of them is dropped).
        s.writeStatesFirst = stateWriter_->busy();
        if (s.writeStatesFirst)
            stateWriter_->stop();
        return s;
    });
    // In these connections the sender is also the context, so each ends with its sender. The
    // lambdas use this Program, which owns those senders.
    QObject::connect(reloader_.get(), &ObjectsReloader::problem, reloader_.get(),
                     [this](const QString& text) { app_.errors_Lines_Add(text); });
    QObject::connect(reloader_.get(), &ObjectsReloader::notReplaced, reloader_.get(), [this](const QString& why) {
        app_.statusLog.Memo_Lines_Add(QStringLiteral("Объекты не перечитаны, оставлен прежний список: %1").arg(why));
    });
    QObject::connect(reloader_.get(), &ObjectsReloader::replaced, reloader_.get(), [this] {
        listObjectsInAdmin();
        app_.statusLog.Memo_Lines_Add(restr(726));
    });
    QObject::connect(newObjects_.get(), &NewObjectsQueue::problem, newObjects_.get(),
                     [this](const QString& text) { app_.errors_Lines_Add(text); });
    QObject::connect(newObjects_.get(), &NewObjectsQueue::notRead, newObjects_.get(), [this](const QString& error) {
        app_.statusLog.Memo_Lines_Add(QStringLiteral("Справочник объектов не прочитан: %1").arg(error));
    });
    QObject::connect(newObjects_.get(), &NewObjectsQueue::added, newObjects_.get(), [this] { listObjectsInAdmin(); });
    usersStore_ = std::make_unique<UsersWindowStore>(app_.users, *data_);
    if (auto* admin = app_.forms.fmAdmin.data())
        admin->setStore(usersStore_.get());
    QObject::connect(stateWriter_.get(), &ObjectStateWriter::saved, stateWriter_.get(),
                     [this](int, int failed, const QString& error) {
                         if (failed > 0)
                             app_.errors_Lines_Add(
                                 error + QStringLiteral(" (не сохранено состояний объектов: %1)").arg(failed));
                         app_.statusLog.Memo_Lines_Add(restr(723));
                     });
    // The store and the writer work in both directions: the store gives its rows to the writer,
    // and the writer's outcome returns to the store through rowsWritten.
    settingsWriter_ = std::make_unique<SettingsWriter>(*data_);
    store_->setRowsWriter(settingsWriter_.get());
    QObject::connect(settingsWriter_.get(), &SettingsWriter::saved, settingsWriter_.get(),
                     [this](bool ok, const QString& error, const QStringList& lines) {
                         store_->rowsWritten(ok, error, lines);
                     });
    // These parts receive the Program itself, so they are made after the members set up above.
    startup_ = std::make_unique<StartupSequence>(app_);
    startupParts_ = std::make_unique<ProgramStartup>(app_, *this);
    shutdownParts_ = std::make_unique<ProgramShutdown>(app_, *this);
    optionsParts_ = std::make_unique<ProgramOptionsDb>(app_, *this);
    basesParts_ = std::make_unique<ProgramBases>(app_, *this);
    shutdown_ = std::make_unique<Shutdown>(app_, options_.powerOff);
    // The language of the last run before anything is logged (it goes with
    // the App).
    new LanguageMemory(appDir(), &app_.statusLog);
}

Program::~Program()
{
    // The App outlives this object: nothing may call into it any more.
    Seams& seams = app_.seams;
    seams.shell.FormShow.reset();
    seams.shell.FormCloseQuery.reset();
    seams.shell.save_params.reset();
    seams.shell.rightDenied.reset();
    // The options dialog is cleared only if it still points at this object's shutdown part; one
    // that has been given another keeps it.
    if (auto* options = app_.forms.fmOptions.data())
        if (OptionsApply* applier = options->applier(); applier && applier->parts.program == shutdownParts_.get())
            applier->parts.program = nullptr;
    unwireOptionsApply();
    app_.users.setDatabase(nullptr);
    QObject::disconnect(&app_.users, &Users::settingsChanged, data_.get(), nullptr);
    // The host and the rows writer belong to this object, so the store is parted from both before
    // the members are destroyed.
    store_->setHost(nullptr);
    store_->setRowsWriter(nullptr);
    // The private server is stopped here only if the shutdown sequence has not run, for instance
    // when the start-up was given up early.
    if (!shutdown_->hasRun())
        stopPrivateServer();
}

void Program::lookForCacheFolders()
{
    // Hundreds of folder names looked up: on the way to the login dialog
    // this would hold the main thread while the server starts, and the
    // upgrade after the connection.
    // Where no thread can be made, the upgrade makes the folders itself.
    try {
        // appDir() is evaluated on the calling thread and the task works on its own copy. share()
        // turns the result into a shared_future, which upgradeHooks can copy into a hook. The last
        // copy of a future from std::async waits for the task, so the thread does not outlive its
        // result.
        cacheFolders_ =
            std::async(std::launch::async, [root = appDir()] { return createCacheFolders(root); }).share();
    } catch (const std::system_error&) {
        // An empty future is not valid(), and by that upgradeHooks knows to leave its hook out.
        cacheFolders_ = {};
    }
}

// To be called after the constructor and once the windows exist, since several steps look up
// dialogs and skip those not made. The seams come after the parts, so a call from the shell finds
// them joined.
void Program::wire()
{
    wireData();
    wireStore();
    wireStartup();
    wireShutdown();
    wireOptionsApply();

    Seams& seams = app_.seams;
    seams.shell.FormShow.set([this](bool firstPass) { startup_->FormShow(firstPass); });
    seams.shell.FormCloseQuery.set([this] { return shutdown_->FormCloseQuery(); });
    seams.shell.save_params.set([this] { store_->save_params(); });
    seams.shell.rightDenied.set([this](Right right) { return app_.users.rightDenied(right); });

    app_.users.setDatabase(data_.get());
    QObject::connect(&app_.users, &Users::settingsChanged, data_.get(), [this] { store_->save_params(); });
}

// The database is looked for only when the server has started. `error` comes from whichever of the
// two steps failed.
bool Program::preparePrivateServer(QString* error)
{
    return startPrivateServer(error) && ensurePrivateDatabase(error);
}

// Can be called again at any time: with a server that was started and still answers, only the
// socket path is set again. The first call chooses the server: the one given in the options, else
// the one already started early, else a new one in the program's folder. Later calls keep that
// choice.
bool Program::startPrivateServer(QString* error)
{
    bool early = false;
    bool earlyOk = false;
    QString earlyError;
    if (!server_) {
        const QString dataDir = appDir() + QStringLiteral("mysql/data");
        if (options_.externalServer) {
            server_ = options_.externalServer;
        } else if (options_.earlyServer && options_.earlyServer->takeServer(dataDir, &ownServer_, &earlyOk, &earlyError)) {
            // Started while the windows were made; this is its outcome.
            early = true;
            server_ = ownServer_.get();
        } else {
            ownServer_ = std::make_unique<PrivateDbServer>(dataDir);
            server_ = ownServer_.get();
        }
    }
    // An early server passes through this block although its start is already over, so that the
    // log, the clock marks and serverStarted_ are the same as for an ordinary start.
    if (early || !serverStarted_ || !server_->isAnswering()) {
        app_.statusLog.Memo_Lines_Add(restr(kServerStartText));
        startup_clock::mark("server start asked");
        // The early start is judged by its recorded outcome and not repeated in this call. If it
        // failed, server_ stays set and serverStarted_ false, so the next call has `early` false
        // and tries start() itself.
        if (early ? !earlyOk : !server_->start(error)) {
            if (early && error)
                *error = earlyError;
            return false;
        }
        startup_clock::mark("server ready");
        serverStarted_ = true;
    }
    data_->setPrivateSocketPath(server_->socketPath());
    return true;
}

// Needs server_, so startPrivateServer must have succeeded before. The name of the database last
// prepared is remembered: the same name returns at once, while a change of dbName in the settings
// leads to a new check.
bool Program::ensurePrivateDatabase(QString* error)
{
    const QString dbName = app_.settings.dbName;
    if (preparedDatabase_ == dbName)
        return true;
    const LogSink log = [this](const QString& line, bool append) {
        app_.statusLog.Memo_Lines_Add(line, append);
    };
    const FirstRunResult made = ensureProgramDatabase(ConnectionParams::local(app_.settings, server_->socketPath()),
                                                      dbName, settingsStartDataLines(app_.settings), log);
    if (!made.ok) {
        if (error)
            *error = made.error;
        return false;
    }
    startup_clock::mark("program database made sure of");
    // Remembered only if the database was really created now; offerNewDatabaseContents later goes
    // by this.
    if (made.created)
        madeAtStart_ = dbName;
    privateDatabaseFound();
    return true;
}

// A start data file that cannot be written is only logged. The database counts as prepared all the
// same, so opening goes on and this is not repeated at each connection.
void Program::privateDatabaseFound()
{
    QString why;
    if (!writeStartDataFile(store_->startDataPath(), startDataFileLines(settingsStartDataLines(app_.settings)), &why))
        app_.statusLog.Memo_Lines_Add(QStringLiteral("Файл начальных данных не записан: %1").arg(why));
    preparedDatabase_ = app_.settings.dbName;
}

// Does nothing for a server this Program does not own. Without a deadline it uses the plain stop;
// with one, stopWithin may end the process by force, and that is logged as a separate case.
void Program::stopPrivateServer(QDeadlineTimer deadline)
{
    if (!ownsPrivateServer())
        return;
    QString error;
    bool killed = false;
    const bool stopped = deadline.isForever() ? ownServer_->stop(&error)
                                              : ownServer_->stopWithin(deadline, &error, &killed);
    if (!stopped)
        app_.statusLog.Memo_Lines_Add(QStringLiteral("Сервер базы данных не остановлен: %1").arg(error));
    else if (killed)
        app_.statusLog.Memo_Lines_Add(
            QStringLiteral("Сервер базы данных не ответил при закрытии программы и завершён принудительно"));
    // Cleared even after a failed stop, so the next startPrivateServer goes through start() again
    // and does not rely on the old state.
    serverStarted_ = false;
}

// Made anew for each load or save, so it works with the connection, data source and time offset of
// that moment. It uses the data module's open connection, unlike the reads described by
// objectsReadSource.
std::unique_ptr<ObjectsLoader> Program::objectsLoader()
{
    App& app = app_;
    auto loader = std::make_unique<ObjectsLoader>(*objects_, data_->db(), *rights_, app.settings.source(),
                                                  app.session.tzOffset);
    loader->setHooks(objectsLoaderHooks());
    return loader;
}

// Carries connection parameters and not the open connection, because Qt lets a QSqlDatabase be
// used only in the thread that made it. A reader opens its own from these.
NewObjectsSource Program::objectsReadSource() const
{
    NewObjectsSource s;
    s.params = data_->localParams();
    s.takeRights(*rights_);
    s.dataSource = app_.settings.source();
    s.tzOffset = app_.session.tzOffset;
    return s;
}

void Program::reloadObjects(std::function<void(bool replaced)> done)
{
    reloader_->reload(std::move(done));
}

// The hooks refer to the App and this Program, so a loader that holds them must not outlive
// either.
ObjectsLoaderHooks Program::objectsLoaderHooks()
{
    App& app = app_;
    ObjectsLoaderHooks h;
    h.log = [&app](const QString& line, bool append) { app.statusLog.Memo_Lines_Add(line, append); };
    h.error = [&app](const QString& text) { app.errors_Lines_Add(text); };
    h.reopenIfLost = [this](const QSqlError& failure) { return data_->reopenIfLost(failure); };
    return h;
}

// Hands out the kept schema names at most once: they are moved out before the checks, so a refusal
// uses them up too. If they were read from database A and the connection is now to B, the result
// is nullopt and the caller has to read for itself.
std::optional<SchemaNames> Program::takeSchemaRead()
{
    std::unique_ptr<SchemaNames> read = std::move(schemaRead_);
    if (!read || !data_->isConnected() || data_->db().databaseName() != schemaReadOf_)
        return std::nullopt;
    return std::move(*read);
}

UpgradeHooks Program::upgradeHooks()
{
    UpgradeHooks u;
    u.saveSettings = [this] { store().save_params(); };
    u.cacheFolderNames = cacheFolderCodes();
    // Set only when the background task was started. The hook holds its own copy of the future,
    // and get() waits for the folders if they are not finished when the upgrade asks.
    if (cacheFolders_.valid())
        u.cacheFoldersMade = [look = cacheFolders_] { return look.get(); };
    // A text that the chosen language lacks comes back empty, and the Russian one passed in is
    // used instead.
    u.text = [](int n, const QString& russian) {
        const QString t = restr(n);
        return t.isEmpty() ? russian : t;
    };
    return u;
}

bool Program::refresh_all_objects()
{
    // The load takes each object's state from its row: states the writer
    // has not written yet are written first, as they were before a load
    // when every save was made at once.
    if (stateWriter_->busy())
        save_all_objects();
    const bool ok = objectsLoader()->refresh_all_objects();
    // Done even when the load failed, so the dialog shows what objects_ holds now.
    listObjectsInAdmin();
    return ok;
}

void Program::listObjectsInAdmin()
{
    // The administration dialog lists the objects loaded for the user.
    if (auto* admin = app_.forms.fmAdmin.data()) {
        QVector<AdminObjectRow> rows;
        for (const all_obj& o : objects_->allObjects)
            rows.push_back({o.obj.id_obj, o.obj.name, o.obj.group_name});
        admin->setObjects(std::move(rows));
    }
}

// Saves at once through a loader on the open connection and returns the result, whereas
// saveObjectStates leaves the work to the state writer and learns the outcome from its signal.
bool Program::save_all_objects()
{
    // A running save of older states must not land after this one.
    stateWriter_->stop();
    reloader_->statesWrittenElsewhere();
    return objectsLoader()->save_all_objects();
}

// Without a connection nothing is handed to the writer; the states stay in memory for a later
// save.
void Program::saveObjectStates()
{
    if (!data_->isConnected())
        return;
    stateWriter_->save(data_->localParams(), *objects_);
}

// Opens the program database, creating it if it is missing. On the first run with a private server
// preparedDatabase_ is empty, the first attempt reports `missing`, ensurePrivateDatabase creates
// the database and the second attempt connects. On a later call with the same name the check
// returns at once and one attempt is enough. On a networked server the user is asked before
// anything is created.
bool Program::openLocal(QString* error)
{
    schemaRead_.reset();  // read again on the connection about to open
    if (app_.settings.useEmbeddedServer) {
        if (!startPrivateServer(error))
            return false;
        // On every start but the first the connection finds the program
        // database: it is looked for on a connection of its own (and made)
        // only when this one finds none.
        if (preparedDatabase_ != app_.settings.dbName) {
            bool missing = false;
            if (data_->openLocal(error, &missing)) {
                startup_clock::mark("program database found");
                privateDatabaseFound();
                return true;
            }
            // Any other failure, such as a refused login, ends here. Creating a database is the
            // answer to a missing one and to nothing else.
            if (!missing)
                return false;
        }
        return ensurePrivateDatabase(error) && data_->openLocal(error);
    }
    bool missing = false;
    if (data_->openLocal(error, &missing))
        return true;
    return missing && offerNetworkedDatabase(error) && data_->openLocal(error);
}

// Called when the networked server answered but has no such database. True means that it exists
// now; the caller still has to connect to it.
bool Program::offerNetworkedDatabase(QString* error)
{
    const Settings& s = app_.settings;
    const QString server = QStringLiteral("%1:%2").arg(s.dbHost).arg(s.dbPort);
    const QString title = QStringLiteral("ВНИМАНИЕ!");
    const int answer = app_.balloon.ask(
        title, QStringLiteral("На сервере %1 нет базы данных \"%2\". Создать её?").arg(server, s.dbName),
        BalloonKind::Confirmation, BalloonButtons::YesNo);
    // Every answer other than Yes counts as a refusal, and then nothing is created on the server.
    if (answer != MessageBalloon::Yes) {
        const QString why = QStringLiteral("База данных \"%1\" на сервере %2 не создана: создание отменено")
                                .arg(s.dbName, server);
        app_.balloon.ask(title, why + QStringLiteral(". Укажите существующую базу в параметрах подключения."),
                         BalloonKind::Information, BalloonButtons::Ok);
        if (error)
            *error = why;
        return false;
    }
    ConnectionParams serverParams = data_->localParams();
    // The connection has to be made to the server alone: MySQL refuses one that names a database
    // which does not exist yet.
    serverParams.database.clear();
    const LogSink log = [this](const QString& line, bool append) { app_.statusLog.Memo_Lines_Add(line, append); };
    const FirstRunResult made = ensureProgramDatabase(serverParams, s.dbName, settingsStartDataLines(s), log);
    if (!made.ok) {
        if (error)
            *error = made.error;
        app_.balloon.ask(title, QStringLiteral("База данных \"%1\" не создана: %2").arg(s.dbName, made.error),
                         BalloonKind::Error, BalloonButtons::Ok);
        return false;
    }
    if (made.created)
        madeAtStart_ = s.dbName;
    QString why;
    // As with the private server, a failure to write this file is logged and does not undo the
    // creation.
    if (!writeStartDataFile(store_->startDataPath(), startDataFileLines(settingsStartDataLines(s)), &why))
        app_.statusLog.Memo_Lines_Add(QStringLiteral("Файл начальных данных не записан: %1").arg(why));
    return true;
}

// Offers the starting contents for a database created in this run, once. While there is no
// connection or the settings name another database, the name is kept and a later call can still
// make the offer.
void Program::offerNewDatabaseContents()
{
    if (madeAtStart_.isEmpty() || madeAtStart_ != app_.settings.dbName || !data_->isConnected())
        return;
    const QString name = madeAtStart_;
    // Cleared before the offer is shown, so a call that arrives while its dialogs are open does
    // not offer the contents a second time. The local copy carries the name on.
    madeAtStart_.clear();
    basesParts_->creation().offerStartContents(data_->localParams(), name, true);
}

void Program::wireData()
{
    App& app = app_;
    data_->setLogSink([&app](const QString& line, bool append) { app.statusLog.Memo_Lines_Add(line, append); });
    DataModule* data = data_.get();
    QObject::connect(data, &DataModule::errorToShow, data, [&app](const QString& title, const QString& text) {
        app.balloon.ask(title, text, BalloonKind::Error, BalloonButtons::Ok);
    });
    QObject::connect(data, &DataModule::warningToShow, data, [&app](const QString& title, const QString& text) {
        app.balloon.ask(title, text, BalloonKind::Warning, BalloonButtons::Ok);
    });
    QObject::connect(data, &DataModule::shutdownNeeded, data, [this] { shutdown_->close_tarvisk(false, false); });
    // The main frame may not exist when this signal comes, so it is looked up at that time and not
    // when connecting.
    QObject::connect(data, &DataModule::trackingControlsReleased, data, [&app] {
        if (Frame* f = app.frame()) {
            f->setTrackingButton(false);
            f->disable_controls(false);
        }
    });
    // A lost local server shows in the error panel and the status bar in
    // every data-source mode (the status log is hidden in some), with the
    // time it was lost and the time it came back.
    QObject::connect(data, &DataModule::linkLost, data, [&app](const QDateTime& at, const QString& why) {
        const QString since = at.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
        app.errors_Lines_Add(QStringLiteral("%1 Нет связи с сервером базы данных: %2").arg(since, why));
        if (Frame* f = app.frame())
            f->setLinkNotice(QStringLiteral("Нет связи с базой данных с %1").arg(since));
    });
    QObject::connect(data, &DataModule::linkRestored, data,
                     [&app](const QDateTime& at, const QDateTime& lostAt, bool reopened, const QString& why) {
        const QString when = at.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
        const QString since = lostAt.toLocalTime().toString(QStringLiteral("HH:mm:ss"));
        // Two outcomes are told apart: the connection is open again, or the server answers but the
        // connection could not be opened, in which case the reason is added at the end.
        app.errors_Lines_Add(reopened ? QStringLiteral("%1 Связь с сервером базы данных восстановлена (потеряна в %2)")
                                            .arg(when, since)
                                      : QStringLiteral("%1 Сервер базы данных отвечает (потерян в %2), подключение не "
                                                       "открылось: %3")
                                            .arg(when, since, why));
        if (Frame* f = app.frame())
            f->setLinkNotice(QString());
    });
    if (auto* ready = app.forms.fmReady.data())
        data_->runner().setWaitIndicator(ready);
    // A write that waits on a table another workstation holds is said in
    // the status bar until it lands, in the language shown.
    writeWaits_ = std::make_unique<WriteWaits>();
    // Holds a plain pointer to writeWaits_, which is the context of both connections below, so
    // neither can run after it is gone. Each run builds the text anew from the tables waited for,
    // which is why a change of language can use the same function.
    const auto showWriteWaits = [&app, waits = writeWaits_.get()] {
        if (Frame* f = app.frame())
            f->setWriteWaitNotice(writeWaitText(waits->tables()));
    };
    QObject::connect(writeWaits_.get(), &WriteWaits::changed, writeWaits_.get(), showWriteWaits);
    QObject::connect(&Language::instance(), &Language::languageChanged, writeWaits_.get(), showWriteWaits);
}

void Program::repairTables()
{
    // The callers end the program afterwards, whatever the result; the
    // table files are worked on only on the private server (stopped
    // meanwhile), whose folder is on this machine.
    const RepairResult r =
        repair_tables(*data_, app_.settings.dbName, app_.settings.useEmbeddedServer ? server_ : nullptr);
    // Tested before the plain failure, because a lost connection says nothing about whether the
    // current table was repaired. That table is named, and those not yet begun are listed. A
    // complete success writes no line here.
    if (r.outcomeUnknown) {
        QString line = QStringLiteral("Ремонт таблиц прерван: связь с сервером потеряна во время ремонта таблицы %1, "
                                      "отремонтирована ли она, неизвестно; прерванный ремонт данных таблицы не "
                                      "меняет (%2)")
                           .arg(r.unknownTable, r.error);
        if (!r.untried.isEmpty())
            line += QStringLiteral("; не ремонтировались: ") + r.untried.join(QStringLiteral(", "));
        app_.Memo_Lines_Add(line);
    } else if (!r.ok) {
        app_.Memo_Lines_Add(QStringLiteral("Ремонт таблиц не удался: ") + r.error);
    }
}

// The settings store's view of this run: the data module's connection,
// the connection and repair steps of the program, its shutdown.
class ProgramStoreHost final : public SettingsStoreHost {
public:
    explicit ProgramStoreHost(Program& program) : p_(program) {}

    QSqlDatabase database() const override { return p_.data_->db(); }
    bool reopenIfLost(const QSqlError& failure) override { return p_.data_->reopenIfLost(failure); }
    bool openLocal(QString* error) override { return p_.openLocal(error); }
    // Checks that the connected database belongs to the program. The same pass collects the schema
    // names, which are kept with the database's name so that takeSchemaRead can tell whether they
    // still fit. A previous read is dropped first, so a failed check leaves none behind.
    bool programDatabase(QString* why) override
    {
        QSqlDatabase db = p_.data_->db();
        auto read = std::make_unique<SchemaNames>();
        p_.schemaRead_.reset();
        if (databaseOwner(db, why, read.get()) == DatabaseOwner::Program) {
            p_.schemaRead_ = std::move(read);
            p_.schemaReadOf_ = db.databaseName();
            return true;
        }
        // A database with any other owner is disconnected at once, so that no later step works on
        // it.
        p_.data_->disconnect_base();
        return false;
    }
    void fillBases() override
    {
        const QStringList bases = p_.data_->FillBases();
        if (auto* options = p_.app_.forms.fmOptions.data())
            options->setBases(bases);
    }
    void repairTables() override { p_.repairTables(); }
    void shutdown() override { p_.shutdown_->close_tarvisk(false, false); }
    // Runs the statement through the data module's worker and returns its outcome; `error` is
    // written only on failure.
    bool runWaiting(const QString& sql, QString* error) override
    {
        const SqlResult r = p_.data_->runner().runOnWorker(sql);
        if (!r.ok && error)
            *error = r.error;
        return r.ok;
    }

private:
    Program& p_;
};

void Program::wireStore()
{
    App& app = app_;
    // Made once and kept, so wiring again reuses the same host.
    if (!storeHost_)
        storeHost_ = std::make_unique<ProgramStoreHost>(*this);
    store_->setHost(storeHost_.get());
    SettingsStoreHooks h;
    h.editConnection = [&app](ConnectionValues& values) {
        auto* dialog = app.forms.fmSetMySQL.data();
        if (!dialog)
            return false;
        // These values are matched by position, so their order must follow the fields of the
        // dialog's structure: host, port, user, password, database, embedded.
        dialog->setValues({values.host, values.port, values.user, values.password, values.name,
                           values.embedded});
        // The caller's values are changed only after acceptance; on a cancel, or without the
        // dialog, they stay untouched and false is returned.
        if (dialog->exec() != QDialog::Accepted)
            return false;
        const MySqlDialogValues v = dialog->values();
        values.host = v.host;
        values.port = v.port;
        values.user = v.user;
        values.password = v.password;
        values.name = v.database;
        values.embedded = v.embedded;
        return true;
    };
    store_->setHooks(std::move(h));
}

// One object serves as both the program part and the frame part of the start-up sequence.
void Program::wireStartup()
{
    StartupParts& parts = startup_->parts();
    parts.program = startupParts_.get();
    parts.frame = startupParts_.get();
}

// The options dialog gets the same shutdown part as the shutdown sequence, and the destructor
// takes it back. Without a dialog or its applier, only the sequence is set.
void Program::wireShutdown()
{
    shutdown_->parts().program = shutdownParts_.get();
    if (auto* options = app_.forms.fmOptions.data())
        if (OptionsApply* applier = options->applier())
            applier->parts.program = shutdownParts_.get();
}

// Only remembers the panel; its ownership stays where it was.
void Program::setReportPeriods(ReportsPanel* reports)
{
    reportPeriods_ = reports;
}

}  // namespace corvane
