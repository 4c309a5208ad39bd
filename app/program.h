#pragma once
// The wiring of one run: the parts that live beside the App (the data
// module, the settings store, the private database server and the data
// root's lock, the start-up sequence and the shutdown) and the hooks and
// seams that join them to the windows and to each other. Created after the
// windows exist; wire() fills every hook.
#include "data/object_directory_host.h"
#include "platform/start_again.h"

#include <QDeadlineTimer>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace corvane {

class App;
class DataModule;
class EarlyServerStart;
class NewObjectsQueue;
class Objects;
class ObjectsLoader;
class ObjectsReloader;
struct NewObjectsSource;
class ObjectStateWriter;
struct ObjectsLoaderHooks;
class ObjectRights;
class InstanceLock;
class PowerOff;
class PrivateDbServer;
struct ProcessInfo;
class ProgramBases;
class ProgramOptionsDb;
class ProgramShutdown;
class ProgramStartup;
class ProgramStoreHost;
class ReportsPanel;
struct SchemaNames;
class SettingsStore;
class SettingsWriter;
class WriteWaits;
class Shutdown;
class StartupSequence;
class UpdaterHandOver;
class UsersWindowStore;
struct UpgradeHooks;

// The process itself as the start-up and the end of a run use it. Tests
// put in one that counts instead of ending or starting anything.
class ProgramProcess {
public:
    virtual ~ProgramProcess() = default;
    // Running programs named like this one.
    virtual int runningCopies() = 0;
    // Ends the process after the shutdown.
    virtual void endProcess() = 0;
    // Starts the program again as `command` after a shutdown for a restart
    // (the new copy waits for this process to end); false when no copy
    // started.
    virtual bool startAgain(const StartCommand& command) = 0;
};

struct ProgramOptions {
    // A private server that runs already (tests): used instead of one under
    // the data root and left running at the end.
    PrivateDbServer* externalServer = nullptr;
    // The server start the entry began before the windows were made: its
    // data-root lock and its server are taken over (see data/early_server_start.h).
    EarlyServerStart* earlyServer = nullptr;
    // The entry counted the copies before it started or showed anything
    // (single_instance.h): the start-up sequence's test then finds this copy
    // alone instead of counting again, so that a copy refused at its entry
    // in the meantime cannot make this one go too.
    bool copiesCountedAtEntry = false;
    // Default: the system's power-off.
    PowerOff* powerOff = nullptr;
    // The process (kept, not owned). Default: the copies counted in the
    // process list, the end through QCoreApplication::exit(0) and the
    // restart as this process was started, detached (the new copy waits for
    // this process to end).
    ProgramProcess* process = nullptr;
};

// The executable name the single-instance test counts (any letter case).
inline constexpr char kExecutableName[] = "corvane";

// The live copies among `processes`: those whose program name (argv[0])
// is kExecutableName (in any case) and that run as user `uid`. Copies of
// other users do not count: each has a data root of its own, guarded by
// that root's lock. Nor do processes that only look like a copy:
//   - a copy whose shutdown has begun (ProcessList::markedEnding): it is
//     going, and waits for nothing but its own end;
//   - a child of a copy (its parent is a copy too): a process the program
//     starts (its database server, a helper) carries the program's name
//     between its fork and its exec;
//   - a process whose command line reads empty: it has let its memory go
//     on its way out (kernel threads read empty too).
int countRunningCopies(const QList<ProcessInfo>& processes, qint64 uid);
// The same over the running processes, for the user of this process. Only
// processes whose kernel name (the executable file's name) begins with
// kExecutableName are looked at: a program of another file name that gives
// itself that argv[0] is not a copy.
int countRunningCopies();

class Program {
public:
    explicit Program(App& app, ProgramOptions options = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Fills the hooks of the start-up, the shutdown, the data module, the
    // settings store and the users, and the App's shell seams.
    void wire();
    // Begins the look for the tile cache folders (made where missing) on a
    // thread of its own; the schema upgrade waits for it and makes none
    // itself when it found or made them all.
    void lookForCacheFolders();

    DataModule& data() { return *data_; }
    // The tracked objects the logged-in user may see, and what he may see.
    Objects& objects() { return *objects_; }
    const ObjectRights& objectRights() const { return *rights_; }
    // refresh_all_objects and save_all_objects on the connection in use
    // (the start-up's load, which runs before the dispatcher works, and the
    // shutdown's and the directory's saves, which must be done when they
    // return).
    bool refresh_all_objects();
    bool save_all_objects();
    // The objects read again on the reloader's worker while the program
    // runs (after a change in the objects directory): returns at once;
    // `done` as ObjectsReloader::reload. The lists follow through the
    // reloader's signals.
    void reloadObjects(ObjectsReloaded done = {});
    ObjectsReloader& objectsReloader() { return *reloader_; }
    // Where the administration window reads and stores the users.
    UsersWindowStore& usersStore() { return *usersStore_; }
    // The objects' states saved as the program runs (after a download, a
    // change on the status board): on the state writer's worker.
    void saveObjectStates();
    // Objects the directory gained while the program runs (a new device of
    // the tracker server) join allObjects through this queue.
    NewObjectsQueue& newObjects() { return *newObjects_; }
    SettingsStore& store() { return *store_; }
    // The database page's work and the planned copy.
    ProgramBases& bases() { return *basesParts_; }
    StartupSequence& startup() { return *startup_; }
    Shutdown& shutdown() { return *shutdown_; }
    InstanceLock& instanceLock() { return *lock_; }
    // The private server in use (null before it is needed).
    PrivateDbServer* privateServer() const { return server_; }
    // Whether this run started (or took over) the private server and so
    // shuts it down at the end.
    bool ownsPrivateServer() const { return ownServer_ != nullptr && serverStarted_; }

    // The private server under the data root: started (initialised on first
    // use), and the program database made when missing. False with *error.
    bool preparePrivateServer(QString* error);
    // Its two steps: the server started; the program database looked for
    // on a connection of its own and made when missing.
    bool startPrivateServer(QString* error);
    bool ensurePrivateDatabase(QString* error);
    // SHUTDOWN of the private server this run started; with a deadline (the
    // close's), a server still there then is killed.
    void stopPrivateServer(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    // A program database made by this start-up is offered, once, what a
    // database made on the options page is offered (BaseCreation::
    // offerStartContents); nothing when the database was there already.
    void offerNewDatabaseContents();

    // The report pages, whose periods start-up resets with the selection
    // pickers (the reports wiring sets them; null: none).
    void setReportPeriods(ReportsPanel* reports);

    // The hooks of every objects loader and of the schema upgrade of this
    // run (the whole-program check lists them too).
    ObjectsLoaderHooks objectsLoaderHooks();
    UpgradeHooks upgradeHooks();

private:
    friend class ProgramOptionsDb;
    friend class ProgramShutdown;
    friend class ProgramStartup;
    friend class ProgramStoreHost;
    // A loader of the user's objects on the connection in use.
    std::unique_ptr<ObjectsLoader> objectsLoader();
    // What a worker reads the user's objects with, as things are now.
    NewObjectsSource objectsReadSource() const;
    void listObjectsInAdmin();
    bool openLocal(QString* error);
    // The program database is there: the start data file is written when
    // missing and the database counts as made sure of.
    void privateDatabaseFound();
    // The schema kept by the settings' look, once, while the connection in
    // use is still on that database; empty otherwise.
    std::optional<SchemaNames> takeSchemaRead();
    // A networked server answered but has no program database: asks whether
    // to create it and does so on "Да". False with *error saying why not.
    bool offerNetworkedDatabase(QString* error);
    // repair_tables on the local connection in use.
    void repairTables();
    void wireStartup();
    void wireShutdown();
    void wireData();
    void wireStore();
    // The options dialog's Apply: the server test, the database creation,
    // the remote user id and the shutdown for a restart.
    void wireOptionsApply();
    void unwireOptionsApply();

    App& app_;
    ProgramOptions options_;
    // The program database this start-up made; empty once offered.
    QString madeAtStart_;
    std::unique_ptr<DataModule> data_;
    // The writes of the workers that wait on held tables, told in the
    // status bar.
    std::unique_ptr<WriteWaits> writeWaits_;
    std::unique_ptr<Objects> objects_;
    std::unique_ptr<ObjectStateWriter> stateWriter_;
    std::unique_ptr<ObjectRights> rights_;
    std::unique_ptr<NewObjectsQueue> newObjects_;
    std::unique_ptr<ObjectsReloader> reloader_;
    std::unique_ptr<UsersWindowStore> usersStore_;
    std::unique_ptr<ProgramStoreHost> storeHost_;
    std::unique_ptr<SettingsStore> store_;
    std::unique_ptr<SettingsWriter> settingsWriter_;
    std::unique_ptr<StartupSequence> startup_;
    std::unique_ptr<ProgramStartup> startupParts_;
    std::unique_ptr<ProgramShutdown> shutdownParts_;
    std::unique_ptr<ProgramOptionsDb> optionsParts_;
    std::unique_ptr<ProgramBases> basesParts_;
    std::unique_ptr<Shutdown> shutdown_;
    std::unique_ptr<InstanceLock> lock_;
    // The hand-over file and "quit" socket for the updater, while the data
    // root is ours.
    std::unique_ptr<UpdaterHandOver> handOver_;
    std::unique_ptr<PowerOff> systemPowerOff_;
    std::unique_ptr<PrivateDbServer> ownServer_;
    PrivateDbServer* server_ = nullptr;
    bool serverStarted_ = false;
    QString preparedDatabase_;
    // The schema the settings' look at the database read, with the name of
    // that database: the schema upgrade that follows on it takes it
    // (takeSchemaRead) instead of reading it again.
    std::unique_ptr<SchemaNames> schemaRead_;
    QString schemaReadOf_;
    QPointer<ReportsPanel> reportPeriods_;  // the database made sure of on the private server
    std::shared_future<bool> cacheFolders_;  // lookForCacheFolders
};

}  // namespace corvane
