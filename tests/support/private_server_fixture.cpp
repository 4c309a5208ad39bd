/*
 * Keeps one database server per test process and gives each DatabaseTest a database of its own on
 * it. privateServer() starts the server on first call and hands out the same one until
 * stopPrivateServer() drops it, after which the next call begins again in a new folder. Both work
 * under one mutex on the shared State. execOnServer() goes through privateServer() as well, so any
 * statement may be what starts the server. SetUp() creates a database that way and opens a named
 * connection to it; TearDown() removes the connection first, then the database.
 */
#include "tests/support/private_server_fixture.h"

#include "platform/process_list.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <memory>

namespace corvane::test {
namespace {

// QTemporaryDir replaces the six X's, and removeOrphans() looks for "cvt-" plus exactly six
// characters: change both together.
const char kRootPattern[] = "/tmp/cvt-XXXXXX";
const char kOwnerFile[] = "owner.pid";

// `server` can be set while `started` is false: a start that failed leaves it so, and the next
// privateServer() call tries the same server and folder again.
struct State {
    QMutex mutex;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<PrivateDbServer> server;
    bool started = false;
    bool exitHookSet = false;
};

State& state()
{
    static State* s = new State;  // outlives every static destructor and atexit hook
    return *s;
}

// Numbers databases and connections alike, so names skip: a test that takes 1 for its database
// uses 2 for the CREATE statement's connection and 3 for the DROP.
std::atomic<int> g_counter{0};

// Gives -1 when the file is missing, empty or not a number, which removeOrphans() takes as a
// folder to leave alone.
qint64 ownerOf(const QString& root)
{
    QFile f(root + QLatin1Char('/') + QLatin1String(kOwnerFile));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const qint64 pid = f.readAll().trimmed().toLongLong(&ok);
    return ok ? pid : -1;
}

// Shuts down the servers and removes the folders of test programs that died
// without stopping theirs.
void removeOrphans()
{
    const QDir tmp(QStringLiteral("/tmp"));
    const QStringList roots = tmp.entryList({QStringLiteral("cvt-??????")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : roots) {
        const QString root = tmp.filePath(name);
        const qint64 owner = ownerOf(root);
        if (owner <= 0 || ProcessList::isAlive(owner))
            continue;  // still being made, or its program still runs
        PrivateDbServer orphan(root + QStringLiteral("/data"));
        // A test that played a hung server (SIGSTOP) and died meanwhile
        // left it stopped: it must run again to shut down.
        for (qint64 pid : orphan.serverPids())
            ::kill(pid_t(pid), SIGCONT);
        // The folder goes only when no server shows itself or the stop succeeded; otherwise it
        // stays for a later run to try again.
        if (!orphan.serverPids().isEmpty() || orphan.isAnswering()) {
            QString error;
            if (!orphan.stop(&error)) {
                qWarning("Leftover test server in %s does not stop: %s", qPrintable(root), qPrintable(error));
                continue;
            }
        }
        QDir(root).removeRecursively();
    }
}

// Covers an exit that skips the gtest environment; after a normal TearDown() it finds no server
// and does nothing.
void stopAtExit()
{
    stopPrivateServer();
}

class PrivateServerEnvironment : public ::testing::Environment {
public:
    void TearDown() override { stopPrivateServer(); }
};

}  // namespace

PrivateDbServer* privateServer(QString* error)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.started)
        return s.server.get();
    if (!s.server) {
        removeOrphans();
        // Held locally until the owner file is written, so an early return deletes the folder
        // again.
        auto dir = std::make_unique<QTemporaryDir>(QString::fromLatin1(kRootPattern));
        if (!dir->isValid()) {
            if (error)
                *error = QStringLiteral("Cannot create a temporary folder: ") + dir->errorString();
            return nullptr;
        }
        QFile owner(dir->filePath(QString::fromLatin1(kOwnerFile)));
        if (!owner.open(QIODevice::WriteOnly)
            || owner.write(QByteArray::number(QCoreApplication::applicationPid())) < 0) {
            if (error)
                *error = QStringLiteral("Cannot write ") + owner.fileName();
            return nullptr;
        }
        // Flushes the pid to the file before the server starts, so other test programs can see
        // that the folder has a living owner.
        owner.close();
        s.server = std::make_unique<PrivateDbServer>(dir->filePath(QStringLiteral("data")));
        s.dir = std::move(dir);
        // An exit hook cannot be taken back, so it is set once however often the server is
        // restarted.
        if (!s.exitHookSet) {
            std::atexit(stopAtExit);
            s.exitHookSet = true;
        }
    }
    QString why;
    if (!s.server->start(&why)) {
        if (error)
            *error = why;
        return nullptr;
    }
    s.started = true;
    return s.server.get();
}

void stopPrivateServer()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (!s.server)
        return;
    QString error;
    if (!s.server->stop(&error)) {
        // Keep the folder: the server still uses it. The next test program
        // removes it once the server is gone.
        qWarning("The test database server does not stop: %s", qPrintable(error));
        s.dir->setAutoRemove(false);
    }
    // The server object goes before the folder its data lies in.
    s.server.reset();
    s.dir.reset();
    s.started = false;
}

void registerPrivateServerEnvironment()
{
    ::testing::AddGlobalTestEnvironment(new PrivateServerEnvironment);
}

bool prepareSession(QSqlDatabase& db, QString* error)
{
    QSqlQuery q(db);
    for (const char* sql : {"SET SESSION sql_mode='NO_ENGINE_SUBSTITUTION'", "SET SESSION time_zone='+00:00'"}) {
        if (!q.exec(QString::fromLatin1(sql))) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(QLatin1String(sql), q.lastError().text());
            return false;
        }
    }
    return true;
}

bool execOnServer(const QString& sql, QString* error)
{
    QString why;
    PrivateDbServer* server = privateServer(&why);
    if (!server) {
        if (error)
            *error = why;
        return false;
    }
    const QString name = QStringLiteral("corvane_test_admin_%1").arg(++g_counter);
    // The inner scope ends the query and the connection handle before removeDatabase(), which
    // needs every copy gone.
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
        PrivateDbServer::configureConnection(db, server->socketPath());
        if (!db.open()) {
            why = db.lastError().text();
        } else {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok)
                why = q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok && error)
        *error = QStringLiteral("%1: %2").arg(sql, why);
    return ok;
}

void DatabaseTest::SetUp()
{
    QString error;
    m_server = privateServer(&error);
    ASSERT_NE(m_server, nullptr) << error.toStdString();

    const int n = ++g_counter;
    // Process 4711 with n = 1 gets "t4711_1". The name is set before CREATE runs, so TearDown()
    // may drop a database that was never made, hence its IF EXISTS.
    m_dbName = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
    ASSERT_TRUE(execOnServer(QStringLiteral("CREATE DATABASE `%1` DEFAULT CHARACTER SET cp1251").arg(m_dbName), &error))
        << error.toStdString();

    m_connectionName = QStringLiteral("corvane_test_%1").arg(n);
    QSqlDatabase connection = openConnection(m_connectionName, &error);
    ASSERT_TRUE(connection.isOpen()) << error.toStdString();
}

void DatabaseTest::TearDown()
{
    // gtest calls this even after SetUp() failed part way, so each step checks what was reached.
    if (!m_connectionName.isEmpty() && QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    if (m_server && !m_dbName.isEmpty()) {
        QString error;
        EXPECT_TRUE(execOnServer(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(m_dbName), &error))
            << error.toStdString();
    }
}

void DatabaseTest::configure(QSqlDatabase& db) const
{
    PrivateDbServer::configureConnection(db, m_server->socketPath());
    db.setDatabaseName(m_dbName);
}

// After a failure the name stays registered with QtSql, though the returned handle is invalid.
QSqlDatabase DatabaseTest::openConnection(const QString& name, QString* error) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    configure(db);
    if (!db.open()) {
        if (error)
            *error = QStringLiteral("Cannot open %1: %2").arg(name, db.lastError().text());
        return QSqlDatabase();
    }
    if (!prepareSession(db, error)) {
        db.close();
        return QSqlDatabase();
    }
    return db;
}

}  // namespace corvane::test
