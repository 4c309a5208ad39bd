#pragma once
// A COM port of the program against a pseudo-terminal peer and a fresh
// database: the host records what the port shows and stores on the test
// database's connection; the clock is fixed.
#include "intake/com_port.h"
#include "intake/day_time.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "tests/intake/fake_objects.h"
#include "tests/support/com_peer.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QThread>

#include <functional>
#include <memory>

namespace corvane::test {

class ComPortTest : public SchemaDatabaseTest, public ComPortHost {
protected:
    static constexpr int kPort = 7;

    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        fake.add(42);
        settings.comPort = kPort;
        settings.comSpeed = 4800;
        settings.comPeriod = 1;
        encode_day_time(2026, 12, 12, 12, 0, 0, &now);
    }

    // Opens the peer (set its onByte first), then makes the port.
    void startPeer()
    {
        QString error;
        ASSERT_TRUE(peer.open(&error)) << error.toStdString();
        peer.exportAs(kPort);
        port = std::make_unique<ComPort>(settings, session, *this);
    }

    void TearDown() override
    {
        port.reset();
        SchemaDatabaseTest::TearDown();
    }

    // Pumps events until `done` or `ms` have passed.
    static bool waitFor(const std::function<bool()>& done, int ms = kHangCapMs)
    {
        const int capMs = testCapMs(ms);
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > capMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
        return true;
    }
    // Runs the event loop for `ms` (not scaled).
    static void pump(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(2);
        }
    }

    int rows(const QString& where = QString())
    {
        QSqlQuery q(db());
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM gps_coords") + where) || !q.next())
            return -1;
        return q.value(0).toInt();
    }

    // ComPortHost.
    int selectedObject() override { return selected; }
    IntakeObjects* objects() override { return &fake; }
    ConnectionParams connection() override { return params(); }
    bool messageLogOn() override { return logOn; }
    void addtotable(const mess_auto_array& entries) override { window += entries; }
    void refresh_bads() override { ++bads; }
    void status(const QString& line) override { lines << line; }
    void showFix(const NmeaPanel& p) override { panels.push_back(p); }
    void showError(const QString& title, const QString& text) override { errors << title + QLatin1Char('|') + text; }
    double localNow() override { return now; }

    Settings settings;
    Session session;
    FakeObjects fake;
    int selected = 0;
    bool logOn = true;
    double now = 0;
    int bads = 0;
    QStringList lines;
    QStringList errors;
    mess_auto_array window;
    std::vector<NmeaPanel> panels;
    ComPeer peer;
    std::unique_ptr<ComPort> port;
};

}  // namespace corvane::test
