#pragma once
// A tracker server on loopback, storing into this test's database.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

#include "intake/tracker_server.h"
#include "shell/daycount.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/test_caps.h"
#include "tests/support/tracker_peer.h"

namespace corvane::test {

// Runs the event loop until pred() holds or the cap of `ms` (scaled) passes.
template <class Pred>
bool waitUntil(Pred pred, int ms = kHangCapMs)
{
    const int capMs = testCapMs(ms);
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > capMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

class TrackerServerTest : public SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        config.address = QHostAddress::LocalHost;
        config.port = 0;
        config.database = params();
        config.settleMs = 300;
        QObject::connect(&server, &TrackerServer::statusLine, &receiver, [this](const QString& l) { log << l; });
    }

    void TearDown() override
    {
        server.stop();
        SchemaDatabaseTest::TearDown();
    }

    void startServer()
    {
        QString error;
        ASSERT_TRUE(server.start(config, &error)) << error.toStdString();
        ASSERT_NE(server.port(), 0);
    }

    qint64 scalar(const QString& sql)
    {
        QSqlQuery q(db());
        if (!q.exec(sql) || !q.next()) {
            ADD_FAILURE() << sql.toStdString();
            return -1;
        }
        return q.value(0).toLongLong();
    }

    // A moment well in the past of the real clock (the server runs with tzOffset 0).
    static double pastUtc(double hoursAgo) { return Now() - 0.5 - hoursAgo / 24.0; }

    TrackerServerConfig config;
    // The context of every connection to the server's signals: they then
    // arrive queued on this thread.
    QObject receiver;
    TrackerServer server;
    QStringList log;
};

}  // namespace corvane::test
