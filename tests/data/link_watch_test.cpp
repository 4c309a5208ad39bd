// The watch over the link to a networked server: a stopped server and a hung
// one are reported, their return as well, and the main connection works
// again with the program's session afterwards.
#include "data/data_module.h"
#include "data/connection.h"
#include "data/link_watch.h"
#include "data/open_links.h"
#include "tests/data/held_statement.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "tests/support/networked_server_suite.h"
#include "tests/support/run_events.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace corvane::test {
namespace CORVANE_TU {

bool waitFor(const std::function<bool()>& done, int ms = kHangCapMs)
{
    const int capMs = testCapMs(ms);
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < capMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

class LinkWatchTest : public NetworkedServerSuite {
protected:
    void TearDown() override
    {
        server->thaw();
        QString error;
        EXPECT_TRUE(server->start(&error)) << error.toStdString();
    }
};

TEST_F(LinkWatchTest, AStoppedServerIsReportedAndItsReturnToo)
{
    LinkWatch watch;
    QStringList events;
    QObject::connect(&watch, &LinkWatch::lost, [&](const QDateTime&, const QString& why) {
        events << QStringLiteral("lost");
        EXPECT_FALSE(why.isEmpty());
    });
    QDateTime lostAtSeen;
    QObject::connect(&watch, &LinkWatch::restored, [&](const QDateTime& at, const QDateTime& lostAt) {
        events << QStringLiteral("restored");
        lostAtSeen = lostAt;
        EXPECT_GE(at, lostAt);
    });
    watch.start(server->params(), 200);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 600);
    EXPECT_TRUE(events.isEmpty());  // an answering server says nothing

    ASSERT_TRUE(server->stop());
    ASSERT_TRUE(waitFor([&] { return !events.isEmpty(); }));
    EXPECT_FALSE(watch.linkUp());
    QString error;
    ASSERT_TRUE(server->start(&error)) << error.toStdString();
    ASSERT_TRUE(waitFor([&] { return events.size() >= 2; }));
    EXPECT_EQ(events, (QStringList{QStringLiteral("lost"), QStringLiteral("restored")}));
    EXPECT_EQ(lostAtSeen, watch.lostAt());
    EXPECT_TRUE(watch.linkUp());
}

TEST_F(LinkWatchTest, AHungServerIsReportedWithinTheProbeTimeOut)
{
    LinkWatch watch;
    bool lost = false;
    bool restored = false;
    QObject::connect(&watch, &LinkWatch::lost, [&](const QDateTime&, const QString&) { lost = true; });
    QObject::connect(&watch, &LinkWatch::restored, [&](const QDateTime&, const QDateTime&) { restored = true; });
    watch.start(server->params(), 200);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 500);

    ASSERT_TRUE(server->freeze());
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(waitFor([&] { return lost; }));
    // Within the probe's own time-out (and one interval).
    EXPECT_LT(t.elapsed(), 3 * LinkWatch::kProbeTimeoutSeconds * 1000);
    ASSERT_TRUE(server->thaw());
    EXPECT_TRUE(waitFor([&] { return restored; }));
    // Stopping while the server answers returns at once.
    t.restart();
    watch.stop();
    EXPECT_LT(t.elapsed(), testCapMs(2000));
}

TEST_F(LinkWatchTest, AtTheCloseAProbeWaitingOnAHungServerIsNotWaitedOut)
{
    // The close tells the watch to end, later cuts every link of a server
    // that stopped answering, then stops the watch. The probe whose question
    // the cut ended must not try a fresh connection (a hung server keeps it
    // for the whole connect time-out), and the stop waits no longer than its
    // own bound whatever the probe is doing.
    LinkWatch watch;
    bool reported = false;
    QObject::connect(&watch, &LinkWatch::lost, [&](const QDateTime&, const QString&) { reported = true; });
    watch.start(server->params(), 200);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 500);

    ASSERT_TRUE(server->freeze());
    // A probe asks on its open connection within an interval and waits.
    runEventsFor(600);
    watch.stopSoon();
    OpenLinks::cutAll();
    QElapsedTimer t;
    t.start();
    watch.stop();
    const qint64 took = t.elapsed();
    EXPECT_FALSE(watch.isRunning());
    EXPECT_LT(took, LinkWatch::kStopWaitMs + 1000);
    EXPECT_LT(took, LinkWatch::kProbeTimeoutSeconds * 1000);
    ASSERT_TRUE(server->thaw());
    // An ending watch reports nothing.
    runEventsFor(300);
    EXPECT_FALSE(reported);
}

TEST_F(LinkWatchTest, AStatementLongerThanTheHangTimeRunsToItsEndAndAHungServerIsStillReported)
{
    // One second of silence counts as hung; an optimise held three seconds
    // by another session's lock is still worked on and must not be cut,
    // and the watch, whose probe the server keeps answering, says nothing.
    ASSERT_TRUE(server->execAsRoot(QStringLiteral("CREATE DATABASE IF NOT EXISTS lw_long")));
    ASSERT_TRUE(server->execAsRoot(QStringLiteral("CREATE OR REPLACE TABLE lw_long.t (i INT) ENGINE=MyISAM")));
    ASSERT_TRUE(server->execAsRoot(QStringLiteral("INSERT INTO lw_long.t VALUES (1), (2), (3)")));
    ConnectionParams params = server->params(QStringLiteral("lw_long"));
    params.readTimeoutSeconds = 1;
    LinkWatch watch;
    bool lost = false;
    QObject::connect(&watch, &LinkWatch::lost, [&](const QDateTime&, const QString&) { lost = true; });
    watch.start(params, 200);

    ScopedConnection holder(params, QStringLiteral("lw_holder"));
    ASSERT_TRUE(holder.isOpen()) << holder.error().toStdString();
    QSqlQuery lock(holder.db());
    ASSERT_TRUE(lock.exec(QStringLiteral("LOCK TABLES t WRITE")));
    std::atomic<bool> done{false};
    bool ran = false;
    QString error, status;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        ScopedConnection c(params, QStringLiteral("lw_optimize"));
        if (!c.isOpen()) {
            error = c.error();
        } else {
            QSqlQuery q(c.db());
            ran = q.exec(QStringLiteral("OPTIMIZE TABLE t"));
            error = q.lastError().text();
            while (ran && q.next())
                status = q.value(3).toString();
        }
        done = true;
    }));
    worker->start();
    runEventsFor(3000);
    EXPECT_FALSE(done) << "the lock did not hold the statement";
    ASSERT_TRUE(lock.exec(QStringLiteral("UNLOCK TABLES")));
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    worker->wait();
    EXPECT_TRUE(ran) << error.toStdString();
    EXPECT_TRUE(status == QStringLiteral("OK") || status == QStringLiteral("Table is already up to date"))
        << status.toStdString();
    EXPECT_FALSE(lost);

    ASSERT_TRUE(server->freeze());
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(waitFor([&] { return lost; }));
    // About the one second of silence and the probe's interval.
    EXPECT_LT(t.elapsed(), testCapMs(4000));
    ASSERT_TRUE(server->thaw());
    server->execAsRoot(QStringLiteral("DROP DATABASE lw_long"));
}

TEST_F(LinkWatchTest, TheMainConnectionIsOpenedAgainWithTheProgramsSession)
{
    Settings settings;
    Session session;
    settings.useEmbeddedServer = false;
    settings.dbHost = server->host();
    settings.dbPort = server->port();
    settings.dbUser = server->user();
    settings.dbPassword = server->password();
    settings.dbName = QStringLiteral("mysql");
    DataModule module(settings, session);
    module.setLinkWatchIntervalMs(200);
    QStringList log;
    module.setLogSink([&log](const QString& line, bool) { log << line; });
    QStringList hooks;
    QObject::connect(&module, &DataModule::linkLost, [&](const QDateTime&, const QString&) { hooks << QStringLiteral("lost"); });
    QObject::connect(&module, &DataModule::linkRestored, [&](const QDateTime&, const QDateTime&, bool reopened, const QString&) {
        hooks << (reopened ? QStringLiteral("reopened") : QStringLiteral("not reopened"));
    });
    QString error;
    ASSERT_TRUE(module.openLocal(&error)) << error.toStdString();

    ASSERT_TRUE(server->stop());
    ASSERT_TRUE(waitFor([&] { return !hooks.isEmpty(); }));
    ASSERT_TRUE(server->start(&error)) << error.toStdString();
    ASSERT_TRUE(waitFor([&] { return hooks.size() >= 2; }));
    EXPECT_EQ(hooks, (QStringList{QStringLiteral("lost"), QStringLiteral("reopened")}));
    ASSERT_EQ(log.size(), 2) << log.join('\n').toStdString();
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("Связь с сервером базы данных потеряна")));
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("Связь с сервером базы данных восстановлена")));

    QSqlQuery q(module.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT @@session.time_zone, @@session.sql_mode")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("+00:00"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("NO_ENGINE_SUBSTITUTION"));
}

TEST_F(LinkWatchTest, AReadThatLostItsLinkMidwayRunsOnceMoreAndAWriteNever)
{
    ASSERT_TRUE(server->execAsRoot(QStringLiteral("CREATE DATABASE IF NOT EXISTS lw_retry")));
    ASSERT_TRUE(server->execAsRoot(QStringLiteral("CREATE OR REPLACE TABLE lw_retry.t (i INT) ENGINE=MyISAM")));
    Settings settings;
    Session session;
    settings.useEmbeddedServer = false;
    settings.dbHost = server->host();
    settings.dbPort = server->port();
    settings.dbUser = server->user();
    settings.dbPassword = server->password();
    settings.dbName = QStringLiteral("lw_retry");
    DataModule module(settings, session);
    QStringList log;
    module.setLogSink([&log](const QString& line, bool) { log << line; });
    ASSERT_TRUE(module.openLocal());

    // The link is cut while the statement waits for a table another session
    // holds: the server may or may not have done it.
    {
        HeldStatementKiller holder(module.localParams(), QStringLiteral("LOCK TABLES t WRITE"),
                                   {QStringLiteral("SELECT COUNT(*) FROM t%")});
        ASSERT_TRUE(holder.locked());
        const SqlResult r = module.runner().runDirect(QStringLiteral("SELECT COUNT(*) FROM t"));
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        holder.release();
        EXPECT_EQ(holder.killed().size(), 1);
    }
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0], QStringLiteral("Подключение к базе данных потеряно и открыто заново"));
    {
        HeldStatementKiller holder(module.localParams(), QStringLiteral("LOCK TABLES t READ"),
                                   {QStringLiteral("INSERT INTO t%")});
        ASSERT_TRUE(holder.locked());
        SqlResult r = module.runner().runDirect(QStringLiteral("INSERT INTO t VALUES (1)"));
        EXPECT_FALSE(r.ok);  // reported, not repeated
        r = module.runner().runDirect(QStringLiteral("INSERT INTO t VALUES (2)"));
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        holder.release();
        EXPECT_EQ(holder.killed().size(), 1);
    }

    // Killed while it lay unused, over TCP: the link is opened anew before
    // the next write is sent, which then runs once.
    {
        QSqlQuery q(module.db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next());
        const qint64 id = q.value(0).toLongLong();
        ASSERT_TRUE(server->execAsRoot(QStringLiteral("KILL %1").arg(id)));
        // The server leaves its thread only after it has closed the killed
        // connection's socket.
        ASSERT_TRUE(waitFor([&] {
            const QVariant left = server->valueAsRoot(
                QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1").arg(id));
            return left.isValid() && left.toLongLong() == 0;
        }));
    }
    const SqlResult r = module.runner().runDirect(QStringLiteral("INSERT INTO t VALUES (3)"));
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    QSqlQuery q(module.db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT GROUP_CONCAT(i ORDER BY i) FROM t")) && q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("2,3"));
    server->execAsRoot(QStringLiteral("DROP DATABASE lw_retry"));
}

// A shared server that closes connections left unused for a second, less
// than the watch's interval: the probe's connection is closed between any
// two questions. That is not an outage and is never reported as one; a
// server that then stops is still reported.
class IdleClosingServer : public NetworkedServerSuite {
protected:
    void SetUp() override
    {
        NetworkedServerSuite::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(server->execAsRoot(QStringLiteral("SET GLOBAL wait_timeout=1")));
    }
    void TearDown() override
    {
        QString error;
        EXPECT_TRUE(server->start(&error)) << error.toStdString();
        server->execAsRoot(QStringLiteral("SET GLOBAL wait_timeout=28800"));
    }
};

TEST_F(IdleClosingServer, AProbeConnectionClosedForIdlingIsNoOutage)
{
    LinkWatch watch;
    QStringList events;
    QObject::connect(&watch, &LinkWatch::lost, [&](const QDateTime&, const QString& why) {
        events << QStringLiteral("lost: ") + why;
    });
    QObject::connect(&watch, &LinkWatch::restored,
                     [&](const QDateTime&, const QDateTime&) { events << QStringLiteral("restored"); });
    const qint64 before = server->closedByServer();
    ASSERT_GE(before, 0);
    watch.start(server->params(), 1500);
    // The server closes the probe's connection once per interval: four
    // such closes are several questions asked after one.
    ASSERT_TRUE(waitFor([&] { return server->closedByServer() >= before + 4; }, testCapMs(60000)));
    EXPECT_TRUE(events.isEmpty()) << events.join(u'\n').toStdString();
    EXPECT_TRUE(watch.linkUp());

    // A server that is gone is still reported.
    ASSERT_TRUE(server->stop());
    ASSERT_TRUE(waitFor([&] { return !events.isEmpty(); }, testCapMs(15000)));
    EXPECT_TRUE(events.first().startsWith(QStringLiteral("lost: "))) << events.first().toStdString();
    EXPECT_FALSE(watch.linkUp());
}

TEST(LostLink, OnlyReadingStatementsAreRepeated)
{
    struct Case {
        const char* sql;
        bool repeats;
    } const cases[] = {
        {"SELECT 1", true},     {"  select * from t", true}, {"SHOW TABLES", true},
        {"DESCRIBE t", true},   {"INSERT INTO t VALUES (1)", false}, {"UPDATE t SET i = i + 1", false},
        {"DELETE FROM t", false}, {"SELECTED", false},       {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(repeatsSafely(QString::fromLatin1(c.sql)), c.repeats) << c.sql;
    EXPECT_TRUE(isLostLinkError(QStringLiteral("2006")));
    EXPECT_TRUE(isLostLinkError(QStringLiteral("2013")));
    EXPECT_FALSE(isLostLinkError(QStringLiteral("1064")));
}

}  // namespace
}  // namespace corvane::test
