#include "platform/private_db_server.h"

#include "platform/process_list.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace corvane {
namespace CORVANE_TU {

// The live processes whose command line names this data folder, read from
// /proc apart from the class under test.
QList<qint64> processesOf(const QString& dataDir)
{
    QList<qint64> pids;
    for (const ProcessInfo& p : ProcessList().processes())
        for (const QString& a : p.arguments)
            if (a == "--datadir=" + dataDir)
                pids << p.pid;
    return pids;
}

// Opens a connection, runs `body`, removes the connection.
template <typename F>
void withConnection(const QString& socket, const QString& database, F body)
{
    const QString name = QStringLiteral("private_db_server_test");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", name);
        PrivateDbServer::configureConnection(db, socket);
        db.setDatabaseName(database);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        body(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString scalar(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return "ERROR: " + q.lastError().text();
    return q.value(0).toString();
}

TEST(PrivateDbServer, SocketNextToTheDataFolderOrAShortOneInTmp)
{
    EXPECT_EQ(PrivateDbServer::socketPathFor("/home/u/.local/share/corvane/mysql/data"),
              "/home/u/.local/share/corvane/mysql/mysql.sock");
    EXPECT_EQ(PrivateDbServer("/srv/x/mysql/data/").socketPath(), "/srv/x/mysql/mysql.sock");

    const QString deep = "/home/u/" + QString(100, 'd') + "/mysql/data";
    const QString other = "/home/u/" + QString(100, 'e') + "/mysql/data";
    const QString s = PrivateDbServer::socketPathFor(deep);
    EXPECT_TRUE(s.startsWith(QStringLiteral("/tmp/corvane-%1-").arg(::geteuid()))) << s.toStdString();
    EXPECT_TRUE(s.endsWith(".sock"));
    EXPECT_EQ(s.size(), QStringLiteral("/tmp/corvane-%1-12345678.sock").arg(::geteuid()).size());
    EXPECT_EQ(PrivateDbServer::socketPathFor(deep), s);  // the same every time
    EXPECT_NE(PrivateDbServer::socketPathFor(other), s);

    // Exactly at the limit still fits; one byte more does not.
    QString fits = "/" + QString(PrivateDbServer::kMaxSocketPathBytes - int(strlen("/mysql.sock")) - 1, 'f');
    EXPECT_EQ(PrivateDbServer::socketPathFor(fits + "/data"), fits + "/mysql.sock");
    EXPECT_TRUE(PrivateDbServer::socketPathFor(fits + "f/data").startsWith("/tmp/corvane-"));
}

TEST(PrivateDbServer, ConnectionOptions)
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QMYSQL", "options_test");
    PrivateDbServer::configureConnection(db, "/tmp/x.sock");
    EXPECT_EQ(db.userName(), "root");
    EXPECT_TRUE(db.password().isEmpty());
    EXPECT_EQ(db.connectOptions(), "UNIX_SOCKET=/tmp/x.sock");
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("options_test");
}

// The whole life of a private server: first start in an empty folder, cp1251
// storage, reuse of an answering server, clean stop, restart on the same data.
TEST(PrivateDbServer, StartsStoresStopsAndStartsAgainOnTheSameData)
{
    QTemporaryDir tmp("/tmp/cvp-XXXXXX");
    ASSERT_TRUE(tmp.isValid());
    const QString dataDir = tmp.filePath("mysql/data");
    PrivateDbServer server(dataDir);
    EXPECT_FALSE(server.isAnswering());

    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    EXPECT_TRUE(server.isAnswering());
    EXPECT_TRUE(QDir(dataDir + "/mysql").exists());
    EXPECT_TRUE(QFile::exists(tmp.filePath("mysql/mariadbd.err")));
    EXPECT_EQ(server.socketPath(), tmp.filePath("mysql/mysql.sock"));
    EXPECT_TRUE(QDir(tmp.path()).entryList({"*.init-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
    const QList<qint64> first = processesOf(dataDir);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(server.serverPids(), first);

    withConnection(server.socketPath(), QString(), [&tmp](QSqlDatabase& db) {
        EXPECT_EQ(scalar(db, "SELECT @@character_set_server"), "cp1251");
        EXPECT_EQ(scalar(db, "SELECT @@sql_mode"), "NO_ENGINE_SUBSTITUTION");
        EXPECT_EQ(scalar(db, "SELECT @@max_allowed_packet"), QString::number(64 * 1024 * 1024));
        EXPECT_EQ(scalar(db, "SELECT @@skip_networking"), "1");
        // Temporary tables live beside the data folder, not in the shared /tmp.
        EXPECT_EQ(QDir(scalar(db, "SELECT @@tmpdir")).canonicalPath(),
                  QDir(tmp.filePath("mysql/mariadbd.tmp")).canonicalPath());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE DATABASE d DEFAULT CHARACTER SET cp1251")) << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec("CREATE TABLE d.t (name VARCHAR(40)) ENGINE=MyISAM DEFAULT CHARSET=cp1251"));
        ASSERT_TRUE(q.prepare("INSERT INTO d.t (name) VALUES (?)"));
        q.addBindValue(QStringLiteral("Группа 1"));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        // Stored as cp1251 bytes, whatever the connection's own character set.
        EXPECT_EQ(scalar(db, "SELECT HEX(name) FROM d.t"), "C3F0F3EFEFE02031");
        EXPECT_EQ(scalar(db, "SELECT name FROM d.t"), QStringLiteral("Группа 1"));
    });

    // Another start, by this object or by another one, reuses the server.
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    PrivateDbServer second(dataDir + "/");
    ASSERT_TRUE(second.start(&error)) << error.toStdString();
    EXPECT_EQ(processesOf(dataDir), first);

    ASSERT_TRUE(second.stop(&error)) << error.toStdString();
    EXPECT_TRUE(processesOf(dataDir).isEmpty());
    EXPECT_FALSE(server.isAnswering());
    EXPECT_FALSE(QFile::exists(server.pidFilePath()));
    EXPECT_TRUE(server.stop(&error));  // nothing left to stop

    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    EXPECT_NE(processesOf(dataDir), first);
    withConnection(server.socketPath(), "d", [](QSqlDatabase& db) {
        EXPECT_EQ(scalar(db, "SELECT HEX(name) FROM t"), "C3F0F3EFEFE02031");
    });
    ASSERT_TRUE(server.stop(&error)) << error.toStdString();
    EXPECT_TRUE(processesOf(dataDir).isEmpty());
}

// Index blocks are kept in the key cache between statements. A server that
// dies without closing its tables loses those blocks; the next start gets
// every stored row back, through the indexes as well as by a scan.
TEST(PrivateDbServer, AServerKilledWithUnwrittenIndexBlocksLosesNoRow)
{
    QTemporaryDir tmp("/tmp/cvp-XXXXXX");
    ASSERT_TRUE(tmp.isValid());
    const QString dataDir = tmp.filePath("mysql/data");
    PrivateDbServer server(dataDir);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    constexpr int kStatements = 40;
    constexpr int kRows = 50;
    withConnection(server.socketPath(), QString(), [&](QSqlDatabase& db) {
        EXPECT_EQ(scalar(db, "SELECT @@delay_key_write"), "ALL");
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE DATABASE d DEFAULT CHARACTER SET cp1251"));
        ASSERT_TRUE(q.exec("CREATE TABLE d.t (id BIGINT NOT NULL AUTO_INCREMENT, obj INT, contr VARCHAR(64), "
                           "PRIMARY KEY (id), KEY obj (obj), KEY contr (contr(7), id)) ENGINE=MyISAM"));
        for (int s = 0; s < kStatements; ++s) {
            QString sql = "INSERT INTO d.t (obj, contr) VALUES ";
            for (int r = 0; r < kRows; ++r)
                sql += QStringLiteral("%1(%2,'NOP')").arg(r ? "," : "").arg((s * kRows + r) % 7);
            ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        }
        ASSERT_TRUE(q.exec("UPDATE d.t SET contr='Закладка' WHERE id % 3 = 0"));
    });
    const QList<qint64> pids = server.serverPids();
    ASSERT_EQ(pids.size(), 1);
    ::kill(pid_t(pids.first()), SIGKILL);
    QElapsedTimer t;
    t.start();
    while (ProcessList::isAlive(pids.first()) && t.elapsed() < testCapMs(kHangCapMs))
        QThread::msleep(20);
    ASSERT_FALSE(ProcessList::isAlive(pids.first()));

    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    constexpr int kAll = kStatements * kRows;
    withConnection(server.socketPath(), "d", [&](QSqlDatabase& db) {
        EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM t IGNORE INDEX (PRIMARY, obj, contr)"), QString::number(kAll));
        EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM t FORCE INDEX (PRIMARY) WHERE id BETWEEN 1 AND 1000000"),
                  QString::number(kAll));
        EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM t FORCE INDEX (obj) WHERE obj BETWEEN 0 AND 6"),
                  QString::number(kAll));
        EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM t FORCE INDEX (contr) WHERE contr='Закладка'"),
                  QString::number(kAll / 3));
        EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM t FORCE INDEX (contr) WHERE contr='NOP'"),
                  QString::number(kAll - kAll / 3));
        QSqlQuery check(db);
        ASSERT_TRUE(check.exec("CHECK TABLE t"));
        QString status;
        while (check.next())
            status = check.value(3).toString();
        EXPECT_EQ(status, "OK");
    });
    ASSERT_TRUE(server.stop(&error)) << error.toStdString();
}

// stopWithin with a deadline far off: a server that answers is shut down
// cleanly (no kill); one that hangs (SIGSTOP) and greets no one is killed
// soon after its SIGTERM instead of being waited for up to the deadline,
// which the close's earlier waits on the same server have mostly used up.
TEST(PrivateDbServer, StopWithinKillsAHungServerLongBeforeAFarDeadline)
{
    constexpr int kFarDeadlineMs = 60000;
    struct Case {
        const char* name;
        bool hung;
    };
    for (const Case& c : {Case{"answering", false}, Case{"hung", true}}) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp("/tmp/cvp-XXXXXX");
        ASSERT_TRUE(tmp.isValid());
        const QString dataDir = tmp.filePath("mysql/data");
        PrivateDbServer server(dataDir);
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        const QList<qint64> pids = server.serverPids();
        ASSERT_FALSE(pids.isEmpty());
        if (c.hung)
            for (qint64 pid : pids)
                ::kill(pid_t(pid), SIGSTOP);
        QElapsedTimer t;
        t.start();
        bool killed = false;
        const bool stopped = server.stopWithin(QDeadlineTimer(kFarDeadlineMs), &error, &killed);
        const qint64 took = t.elapsed();
        std::cout << c.name << ": stopped in " << took << " ms\n";
        EXPECT_TRUE(stopped) << error.toStdString();
        EXPECT_EQ(killed, c.hung);
        EXPECT_LT(took, kFarDeadlineMs / 2) << "the stop waited for the deadline";
        EXPECT_TRUE(processesOf(dataDir).isEmpty());
        for (qint64 pid : processesOf(dataDir)) {
            ::kill(pid_t(pid), SIGCONT);
            ::kill(pid_t(pid), SIGKILL);
        }
    }
}

TEST(PrivateDbServer, ADeepDataFolderGetsItsSocketInTmp)
{
    QTemporaryDir tmp("/tmp/cvp-XXXXXX");
    ASSERT_TRUE(tmp.isValid());
    const QString dataDir = tmp.filePath(QString(60, 'a') + "/" + QString(60, 'b') + "/mysql/data");
    PrivateDbServer server(dataDir);
    EXPECT_TRUE(server.socketPath().startsWith("/tmp/corvane-"));
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    withConnection(server.socketPath(), QString(), [](QSqlDatabase& db) { EXPECT_EQ(scalar(db, "SELECT 1"), "1"); });
    ASSERT_TRUE(server.stop(&error)) << error.toStdString();
    EXPECT_TRUE(processesOf(QDir::cleanPath(dataDir)).isEmpty());
    EXPECT_FALSE(QFile::exists(server.socketPath()));
}

// A data folder that holds files but no system tables is completed in place;
// what it holds stays, and half-made folders of dead initialisations go.
TEST(PrivateDbServer, InitialisingKeepsWhatTheFolderHolds)
{
    QTemporaryDir tmp("/tmp/cvp-XXXXXX");
    ASSERT_TRUE(tmp.isValid());
    const QString dataDir = tmp.filePath("data");
    ASSERT_TRUE(QDir().mkpath(dataDir + "/corvane"));
    QFile keep(dataDir + "/corvane/keep.txt");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("kept");
    keep.close();
    const QString abandoned = tmp.filePath("data.init-999999999");  // above any pid
    ASSERT_TRUE(QDir().mkpath(abandoned + "/mysql"));

    PrivateDbServer server(dataDir);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    EXPECT_TRUE(QDir(dataDir + "/mysql").exists());
    EXPECT_TRUE(QFile::exists(dataDir + "/corvane/keep.txt"));
    EXPECT_FALSE(QDir(abandoned).exists());
    withConnection(server.socketPath(), QString(), [](QSqlDatabase& db) {
        EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name = 'corvane'"), "1");
    });
    ASSERT_TRUE(server.stop(&error)) << error.toStdString();
}

// A stand-in for mariadbd: a script that writes to the error log named on
// its command line and then behaves as `tail` says.
class FakeServerProgram {
public:
    FakeServerProgram(const QTemporaryDir& tmp, const QByteArray& tail)
        : m_path(tmp.filePath("fake-mariadbd"))
    {
        QFile f(m_path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n"
                "for a in \"$@\"; do case \"$a\" in --log-error=*) log=\"${a#--log-error=}\";; esac; done\n"
                "echo \"[ERROR] Can't lock aria control file: from the fake server\" >> \"$log\"\n"
                "echo $$ > \"$(dirname \"$log\")/fake.pid\"\n" + tail + "\n");
        f.close();
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_old = qgetenv("CORVANE_MARIADBD");
        qputenv("CORVANE_MARIADBD", QFile::encodeName(m_path));
    }
    ~FakeServerProgram()
    {
        if (m_old.isEmpty())
            qunsetenv("CORVANE_MARIADBD");
        else
            qputenv("CORVANE_MARIADBD", m_old);
    }

private:
    QString m_path;
    QByteArray m_old;
};

// A server program of another name ($CORVANE_MARIADBD) running on the
// folder is the folder's server, as mariadbd is; one on another folder is
// not.
TEST(PrivateDbServer, TheServerOfTheChosenProgramIsFoundUnderItsOwnName)
{
    QTemporaryDir tmp("/tmp/cvp-XXXXXX");
    ASSERT_TRUE(tmp.isValid());
    const QString dataDir = tmp.filePath("mysql/data");
    FakeServerProgram fake(tmp, "sleep 30");
    const QString program = QString::fromLocal8Bit(qgetenv("CORVANE_MARIADBD"));
    QProcess ours, other;
    ours.start(program, {"--datadir=" + dataDir, "--log-error=" + tmp.filePath("ours.err")});
    other.start(program, {"--datadir=" + tmp.filePath("other"), "--log-error=" + tmp.filePath("other.err")});
    ASSERT_TRUE(ours.waitForStarted() && other.waitForStarted());
    EXPECT_EQ(PrivateDbServer(dataDir).serverPids(), QList<qint64>{ours.processId()});
    ours.kill();
    other.kill();
    ours.waitForFinished();
    other.waitForFinished();
}

TEST(PrivateDbServer, AServerThatEndsAtOnceIsReportedWithItsLog)
{
    QTemporaryDir tmp("/tmp/cvp-XXXXXX");
    ASSERT_TRUE(tmp.isValid());
    const QString dataDir = tmp.filePath("mysql/data");
    ASSERT_TRUE(QDir().mkpath(dataDir + "/mysql"));  // looks initialised: no install
    FakeServerProgram fake(tmp, "exit 1");
    PrivateDbServer server(dataDir);
    QString error;
    EXPECT_FALSE(server.start(&error));
    EXPECT_TRUE(error.contains("ended during start-up")) << error.toStdString();
    EXPECT_TRUE(error.contains("from the fake server")) << error.toStdString();
}

// The child that becomes the server shares the program's memory until its
// exec with every signal blocked: the program it runs gets the signal mask
// of the thread that started it back, and a session of its own. (The stand-in
// is a Python script: a shell clears the mask it was given.)
TEST(PrivateDbServer, TheServerProgramRunsWithTheStartersSignalMaskInItsOwnSession)
{
    QTemporaryDir tmp("/tmp/cvp-XXXXXX");
    ASSERT_TRUE(tmp.isValid());
    const QString dataDir = tmp.filePath("mysql/data");
    ASSERT_TRUE(QDir().mkpath(dataDir + "/mysql"));
    const QString program = tmp.filePath("fake-mariadbd");
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/usr/bin/python3\n"
                "import os, sys\n"
                "log = [a.split('=', 1)[1] for a in sys.argv if a.startswith('--log-error=')][0]\n"
                "folder = os.path.dirname(log)\n"
                "mask = [l for l in open('/proc/self/status').read().splitlines() if l.startswith('SigBlk:')][0]\n"
                "open(os.path.join(folder, 'fake.sigblk'), 'w').write(mask + '\\n')\n"
                "open(os.path.join(folder, 'fake.session'), 'w').write('%d %d\\n' % (os.getpid(), os.getsid(0)))\n"
                "sys.exit(1)\n");
        f.close();
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray oldProgram = qgetenv("CORVANE_MARIADBD");
    qputenv("CORVANE_MARIADBD", QFile::encodeName(program));

    // The starting thread blocks one signal more than usual.
    sigset_t usr2, before;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &usr2, &before), 0);
    QByteArray ownMask;
    {
        QFile own("/proc/thread-self/status");
        if (own.open(QIODevice::ReadOnly))
            for (const QByteArray& line : own.readAll().split('\n'))
                if (line.startsWith("SigBlk:"))
                    ownMask = line;
    }
    PrivateDbServer server(dataDir);
    const bool started = server.start();
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (oldProgram.isEmpty())
        qunsetenv("CORVANE_MARIADBD");
    else
        qputenv("CORVANE_MARIADBD", oldProgram);

    EXPECT_FALSE(started);
    ASSERT_FALSE(ownMask.isEmpty());
    QFile mask(tmp.filePath("mysql/fake.sigblk"));
    ASSERT_TRUE(mask.open(QIODevice::ReadOnly));
    EXPECT_EQ(mask.readAll().trimmed(), ownMask);
    QFile session(tmp.filePath("mysql/fake.session"));
    ASSERT_TRUE(session.open(QIODevice::ReadOnly));
    const QList<QByteArray> ids = session.readAll().trimmed().split(' ');
    ASSERT_EQ(ids.size(), 2);
    EXPECT_EQ(ids[0], ids[1]) << "pid and session";
}

TEST(PrivateDbServer, AServerThatNeverAnswersTimesOut)
{
    QTemporaryDir tmp("/tmp/cvp-XXXXXX");
    ASSERT_TRUE(tmp.isValid());
    const QString dataDir = tmp.filePath("mysql/data");
    ASSERT_TRUE(QDir().mkpath(dataDir + "/mysql"));
    FakeServerProgram fake(tmp, "exec sleep 60");
    PrivateDbServer server(dataDir);
    server.setStartTimeoutMs(1500);
    QString error;
    EXPECT_FALSE(server.start(&error));
    EXPECT_TRUE(error.contains("did not answer")) << error.toStdString();
    EXPECT_TRUE(error.contains("from the fake server")) << error.toStdString();

    QFile pidFile(tmp.filePath("mysql/fake.pid"));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const qint64 pid = pidFile.readAll().trimmed().toLongLong();
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGKILL);
}

const char kChildDataDirEnv[] = "CORVANE_TEST_SERVER_DATA_DIR";

// Run in a child process by the test below: starts a server on the folder
// named in the environment, stores a row and leaves through exit() without
// stopping it, the way Qt ends a program whose X server went away.
TEST(PrivateDbServerChild, DISABLED_StartStoreAndExit)
{
    const QString dataDir = qEnvironmentVariable(kChildDataDirEnv);
    ASSERT_FALSE(dataDir.isEmpty());
    PrivateDbServer server(dataDir);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    withConnection(server.socketPath(), QString(), [](QSqlDatabase& db) {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE DATABASE d DEFAULT CHARACTER SET cp1251"));
        ASSERT_TRUE(q.exec("CREATE TABLE d.t (name VARCHAR(40)) ENGINE=MyISAM DEFAULT CHARSET=cp1251"));
        ASSERT_TRUE(q.exec("INSERT INTO d.t VALUES ('kept')"));
    });
    std::cout << "\nSTARTED " << server.serverPids().value(0) << "\n" << std::flush;
    std::exit(1);
}

TEST(PrivateDbServer, AProcessThatExitsWithoutItsShutdownTakesItsServerAlong)
{
    QTemporaryDir tmp("/tmp/cvp-XXXXXX");
    ASSERT_TRUE(tmp.isValid());
    const QString dataDir = tmp.filePath("mysql/data");

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildDataDirEnv), dataDir);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=PrivateDbServerChild.DISABLED_StartStoreAndExit"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForFinished(testCapMs(kHangCapMs)));
    const QByteArray out = child.readAllStandardOutput();
    ASSERT_TRUE(out.contains("\nSTARTED ")) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 1);
    // The exit hook waited for the server: nothing of that folder runs now.
    EXPECT_TRUE(processesOf(dataDir).isEmpty());
    EXPECT_FALSE(PrivateDbServer::answers(PrivateDbServer::socketPathFor(dataDir), 200));

    // The server shut down cleanly: the next start finds the row.
    PrivateDbServer server(dataDir);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    const qint64 pid = server.serverPids().value(0);
    EXPECT_TRUE(PrivateDbServer::launchedPids().contains(pid));
    withConnection(server.socketPath(), "d", [](QSqlDatabase& db) {
        EXPECT_EQ(scalar(db, "SELECT name FROM t"), "kept");
        EXPECT_EQ(scalar(db, "CHECK TABLE t"), "d.t");
    });
    ASSERT_TRUE(server.stop(&error)) << error.toStdString();
    EXPECT_FALSE(PrivateDbServer::launchedPids().contains(pid));
}

const char kKilledChildDataDirEnv[] = "CORVANE_TEST_KILLED_SERVER_DATA_DIR";

// Run in a child process by the tests below: starts a server on the folder
// named in the environment from a thread that ends at once, stores rows,
// checks that the server outlived that thread, and is killed.
TEST(PrivateDbServerChild, DISABLED_StartFromAThreadStoreAndGetKilled)
{
    const QString dataDir = qEnvironmentVariable(kKilledChildDataDirEnv);
    ASSERT_FALSE(dataDir.isEmpty());
    PrivateDbServer server(dataDir);
    QString error;
    bool started = false;
    std::thread([&] { started = server.start(&error); }).join();
    ASSERT_TRUE(started) << error.toStdString();
    withConnection(server.socketPath(), QString(), [](QSqlDatabase& db) {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CREATE DATABASE d DEFAULT CHARACTER SET cp1251"));
        ASSERT_TRUE(q.exec("CREATE TABLE d.t (name VARCHAR(40)) ENGINE=MyISAM DEFAULT CHARSET=cp1251"));
        ASSERT_TRUE(q.exec("INSERT INTO d.t VALUES ('kept'), ('too')"));
    });
    QThread::msleep(1000);
    ASSERT_TRUE(server.isAnswering()) << "the server ended with the thread that started it";
    std::cout << "\nSTARTED " << server.serverPids().value(0) << "\n" << std::flush;
    ::raise(SIGKILL);
}

// Runs the child above on `dataDir` until it is killed; its server's pid.
qint64 startServerAndGetKilled(const QString& dataDir)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kKilledChildDataDirEnv), dataDir);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=PrivateDbServerChild.DISABLED_StartFromAThreadStoreAndGetKilled"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    if (!child.waitForFinished(testCapMs(kHangCapMs)))
        return 0;
    const QByteArray out = child.readAllStandardOutput();
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << out.toStdString();
    const int at = out.indexOf("\nSTARTED ");
    EXPECT_GE(at, 0) << out.toStdString();
    return at < 0 ? 0 : out.mid(at + 9).split('\n').value(0).trimmed().toLongLong();
}

// The server started again after a kill: it runs alone, is ours, and its
// table is sound and whole.
void expectOneSoundServer(const QString& dataDir)
{
    PrivateDbServer server(dataDir);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    const QList<qint64> running = processesOf(dataDir);
    ASSERT_EQ(running.size(), 1);
    EXPECT_TRUE(PrivateDbServer::launchedPids().contains(running.first()));
    withConnection(server.socketPath(), "d", [](QSqlDatabase& db) {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("CHECK TABLE t") && q.next()) << q.lastError().text().toStdString();
        EXPECT_EQ(q.value(3).toString(), "OK");
        EXPECT_EQ(scalar(db, "SELECT COUNT(*) FROM t"), "2");
    });
    ASSERT_TRUE(server.stop(&error)) << error.toStdString();
}

TEST(PrivateDbServer, TheServerOfAKilledProcessEndsByItself)
{
    QTemporaryDir tmp("/tmp/cvp-XXXXXX");
    ASSERT_TRUE(tmp.isValid());
    const QString dataDir = tmp.filePath("mysql/data");
    const qint64 pid = startServerAndGetKilled(dataDir);
    ASSERT_GT(pid, 0);
    QElapsedTimer t;
    t.start();
    while (!processesOf(dataDir).isEmpty() && t.elapsed() < testCapMs(kHangCapMs))
        QThread::msleep(50);
    EXPECT_TRUE(processesOf(dataDir).isEmpty()) << "the server outlived its program by 30 s";
    expectOneSoundServer(dataDir);
}

TEST(PrivateDbServer, AStartRightAfterAKillReplacesTheEndingServer)
{
    QTemporaryDir tmp("/tmp/cvp-XXXXXX");
    ASSERT_TRUE(tmp.isValid());
    const QString dataDir = tmp.filePath("mysql/data");
    const qint64 pid = startServerAndGetKilled(dataDir);
    ASSERT_GT(pid, 0);
    expectOneSoundServer(dataDir);
    EXPECT_FALSE(ProcessList::isAlive(pid));
}

TEST(PrivateDbServer, AMissingProgramIsNamed)
{
    QTemporaryDir tmp("/tmp/cvp-XXXXXX");
    ASSERT_TRUE(tmp.isValid());
    ASSERT_TRUE(QDir().mkpath(tmp.filePath("data/mysql")));
    const QByteArray old = qgetenv("CORVANE_MARIADBD");
    qputenv("CORVANE_MARIADBD", "/nonexistent/mariadbd");
    PrivateDbServer server(tmp.filePath("data"));
    QString error;
    EXPECT_FALSE(server.start(&error));
    EXPECT_TRUE(error.contains("/nonexistent/mariadbd")) << error.toStdString();
    if (old.isEmpty())
        qunsetenv("CORVANE_MARIADBD");
    else
        qputenv("CORVANE_MARIADBD", old);
}

}  // namespace
}  // namespace corvane
