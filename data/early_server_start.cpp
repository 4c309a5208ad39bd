#include "data/early_server_start.h"

#include "data/private_server_grant.h"
#include "platform/instance_lock.h"
#include "platform/private_db_server.h"
#include "shell/params_file.h"
#include "shell/settings_store.h"
#include "shell/startup_clock.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace corvane {
namespace {

// Makes the database driver once, so that its plugin is found and loaded
// (a look through the plugin folder and the library's loading) while the
// server starts, not by the first connection after it answers.
void loadDatabaseDriver()
{
    const QString name = QStringLiteral("corvane_early_driver");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    }
    QSqlDatabase::removeDatabase(name);
}

}  // namespace

// Shared with the worker thread, which may outlive this object's owner.
struct EarlyServerStart::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool decided = false;   // the lock is taken or the start is not made
    bool finished = false;  // the start has ended (or was never made)
    bool idle = false;      // the thread has done all its work
    bool handedOver = false;
    bool granted = false;   // the private server's grant is made, with grantPassword
    bool appAwaited = false;  // the application object comes after begin()
    bool appMade = false;
    bool appGivenUp = false;  // the owner ended before it was made
    QString grantPassword;
    bool ok = false;
    bool launched = false;
    QString error;
    std::unique_ptr<InstanceLock> lock;
    std::unique_ptr<PrivateDbServer> server;

    void waitFor(const bool& flag)
    {
        std::unique_lock hold(mutex);
        changed.wait(hold, [&flag] { return flag; });
    }
    // Whether an application object is there for the driver and the grant:
    // one that is to come is waited for.
    bool applicationThere()
    {
        std::unique_lock hold(mutex);
        if (!appAwaited)
            return QCoreApplication::instance() != nullptr;
        changed.wait(hold, [this] { return appMade || appGivenUp; });
        return appMade;
    }
    void set(bool& flag)
    {
        std::lock_guard hold(mutex);
        flag = true;
        changed.notify_all();
    }
};

EarlyServerStart::EarlyServerStart(const QString& dataRoot, std::unique_ptr<InstanceLock> lock)
    : dataRoot_(dataRoot), givenLock_(std::move(lock))
{
}

EarlyServerStart::~EarlyServerStart()
{
    if (!state_)
        return;
    state_->set(state_->appGivenUp);
    state_->waitFor(state_->idle);
    // Not taken over: the run ended before the settings asked for the
    // server. One this start launched goes with it.
    if (state_->server && state_->launched) {
        QString why;
        if (!state_->server->stop(&why))
            qWarning("database server not stopped: %s", qPrintable(why));
    }
}

void EarlyServerStart::begin()
{
    if (state_)
        return;
    state_ = std::make_shared<State>();
    state_->lock = std::move(givenLock_);
    state_->appAwaited = appAwaited_;
    state_->appMade = appMade_;
    std::thread([state = state_, root = dataRoot_] {
        // The connection values as the settings store reads them (the
        // process list only when no stored value says which server to use),
        // and the data root's lock; without both no server is started.
        const QString params = root + QLatin1String(kParamsFileName);
        const ConnectionValues values = readConnectionValuesFrom(params, QString()).values;
        if (values.embedded) {
            std::lock_guard hold(state->mutex);
            if (!state->lock) {
                auto lock = std::make_unique<InstanceLock>(root + QStringLiteral("corvane.lock"));
                if (lock->tryLock())
                    state->lock = std::move(lock);
            }
            if (state->lock)
                state->server = std::make_unique<PrivateDbServer>(root + QStringLiteral("mysql/data"));
        }
        state->set(state->decided);
        if (!state->server) {
            state->set(state->finished);
            state->set(state->idle);
            return;
        }
        startup_clock::mark("server start begun");
        std::thread driver([state] {
            if (state->applicationThere())
                loadDatabaseDriver();
        });
        QString error;
        bool launched = false;
        const bool ok = state->server->start(&error, &launched);
        startup_clock::mark("server answers");
        if (driver.joinable())
            driver.join();
        {
            std::lock_guard hold(state->mutex);
            state->ok = ok;
            state->launched = launched;
            state->error = error;
        }
        const QString socketPath = state->server->socketPath();
        state->set(state->finished);
        // The schema upgrade's grant, made while the windows are still
        // being made instead of on the start-up's way to the login.
        if (ok && state->applicationThere()) {
            const bool granted = grantPrivateServerAccess(socketPath, values.password);
            if (granted)
                startup_clock::mark("server grant made");
            std::lock_guard hold(state->mutex);
            state->granted = granted;
            state->grantPassword = values.password;
        }
        state->set(state->idle);
    }).detach();
}

void EarlyServerStart::awaitApplication()
{
    appAwaited_ = true;
}

void EarlyServerStart::applicationMade()
{
    appMade_ = true;
    if (state_)
        state_->set(state_->appMade);
}

std::unique_ptr<InstanceLock> EarlyServerStart::takeLock()
{
    if (!state_)
        return std::move(givenLock_);
    state_->waitFor(state_->decided);
    std::lock_guard hold(state_->mutex);
    return std::move(state_->lock);
}

bool EarlyServerStart::takeServer(const QString& dataDir, std::unique_ptr<PrivateDbServer>* server, bool* ok,
                                  QString* error)
{
    if (!state_)
        return false;
    state_->waitFor(state_->decided);
    {
        std::lock_guard hold(state_->mutex);
        if (!state_->server || state_->server->dataDir() != PrivateDbServer(dataDir).dataDir())
            return false;
    }
    state_->waitFor(state_->finished);
    std::lock_guard hold(state_->mutex);
    *server = std::move(state_->server);
    state_->handedOver = true;
    *ok = state_->ok;
    if (error && !state_->ok)
        *error = state_->error;
    return true;
}

bool EarlyServerStart::begun() const
{
    if (!state_)
        return false;
    state_->waitFor(state_->decided);
    std::lock_guard hold(state_->mutex);
    return state_->server != nullptr;
}

bool EarlyServerStart::takeGrantMade(QString* password)
{
    if (!state_)
        return false;
    std::lock_guard hold(state_->mutex);
    if (!state_->idle || !state_->handedOver || !state_->granted)
        return false;
    state_->granted = false;
    if (password)
        *password = state_->grantPassword;
    return true;
}

}  // namespace corvane
