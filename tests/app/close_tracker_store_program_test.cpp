// The close of the whole program while the tracker server's store waits for
// gps_coords, which another workstation holds (LOCK TABLES): the close does
// not wait for the table beyond the store's bounds, the packet that was not
// stored is named in the close's list, and it is not stored afterwards
// either (its statement was killed; the device, left unanswered, sends it
// again). Nor does it hold the close's later steps past their bounds (the
// settings saved after it land).
//
// The table is held far longer than the close may take: a close that waited
// for it ends only when the hold runs out, and the test tells that apart by
// the order (the lock still held when the close came back), not by a clock.
#include "app/map_wiring_monitor.h"
#include "app/wired_program.h"
#include "data/connection.h"
#include "data/data_module.h"
#include "shell/daycount.h"
#include "shell/shutdown.h"
#include "shell/windows/tform1.h"
#include "tests/app/wired_run.h"
#include "tests/support/main_window_controls.h"
#include "tests/support/table_lock.h"
#include "tests/support/test_caps.h"
#include "tests/support/tracker_peer.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSqlQuery>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace corvane {
namespace CORVANE_TU {

// How long the other workstation holds the table at most: far past the
// close's bound.
constexpr int kHoldMs = 30000;

// A packet of device 77 with one position a few minutes old.
QByteArray packet(quint16 no)
{
    test::TrackerPacketFields fields;
    fields.device = 77;
    fields.packetNo = no;
    return test::build_tracker_packet(fields, {test::position_record(Now() - 0.003 - no / 86400.0, no)});
}

bool runUntil(int ms, const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

qint64 count(const ConnectionParams& params, const QString& sql)
{
    ScopedConnection c(params, QStringLiteral("tracker_close_check"));
    QSqlQuery q(c.db());
    return c.isOpen() && q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
}

class CloseTrackerStore : public test::ProgramDatabaseTest {
protected:
    CloseTrackerStore() : ProgramDatabaseTest("trkclose") {}
};

TEST_F(CloseTrackerStore, AWriteIntoAHeldTableEndsWithinTheBoundAndIsNamedInTheCloseList)
{
    auto run = std::make_unique<test::WiredRun>(server);
    ASSERT_TRUE(run->started());
    App& app = run->app;
    app.session.busy = false;
    app.settings.dataSource = quint8(DataSource::TrackerServer);
    MonitorWiring& monitor = run->wired->monitor();
    monitor.trackerServer.hooks.adjustConfig = [](TrackerServerConfig& config) {
        config.address = QHostAddress::LocalHost;
        config.port = 0;
    };
    test::ui(run->form1).btServer->click();
    ASSERT_TRUE(monitor.trackerServer.server().isActive());
    const ConnectionParams params = run->wired->program().data().localParams();

    // Stored and answered while the table is free.
    test::TrackerPeer device;
    ASSERT_TRUE(device.connectTo(monitor.trackerServer.server().port()));
    ASSERT_TRUE(device.send(packet(1)));
    QByteArray reply;
    ASSERT_TRUE(runUntil(testCapMs(kHangCapMs), [&] {
        return device.read(9, &reply, 10) == test::TrackerPeer::ReadResult::Ok;
    }));
    const QString rowsSql = QStringLiteral("SELECT COUNT(*) FROM gps_coords");
    const qint64 rowsBefore = count(params, rowsSql);
    ASSERT_GT(rowsBefore, 0);

    // Another workstation holds the table; the next packet's INSERT waits.
    test::TableLock held(params, QStringLiteral("LOCK TABLES gps_coords WRITE"), testCapMs(kHoldMs));
    ASSERT_TRUE(held.locked());
    ASSERT_TRUE(device.send(packet(2)));
    const QString waitingSql = QStringLiteral(
        "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE 'INSERT INTO%gps_coords%'");
    ASSERT_TRUE(runUntil(testCapMs(kHangCapMs), [&] { return count(params, waitingSql) > 0; }))
        << "the store's INSERT never came";

    QElapsedTimer clock;
    clock.start();
    // SIGTERM's way out; no event loop runs, so it runs at once.
    run->wired->program().shutdown().terminationRequested();
    const qint64 closedMs = clock.elapsed();
    const bool stillHeld = held.held();
    const int ended = run->process.ended;
    const QString log = run->logLines().join(QLatin1Char('\n'));
    run.reset();
    std::printf("close: %lld ms\n", static_cast<long long>(closedMs));

    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(stillHeld) << "the close waited for the held table (" << closedMs << " ms)";
    EXPECT_LT(closedMs, testCapMs(Shutdown::kCloseBoundMs)) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("При закрытии программы не сохранено"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("сообщения трекеров не записаны: 1"))) << log.toStdString();
    // The tracker server's step did not hold the close past the saves'
    // bound: the settings saved after it landed.
    EXPECT_FALSE(log.contains(QStringLiteral("настройки: "))) << log.toStdString();

    // Once the table is free, the packet named as not stored is not stored
    // late either, and no INSERT of the program waits any more.
    held.release();
    EXPECT_TRUE(runUntil(testCapMs(kHangCapMs), [&] { return count(params, waitingSql) == 0; }));
    EXPECT_EQ(count(params, rowsSql), rowsBefore) << "the packet said not stored was stored after the close";
}

}  // namespace
}  // namespace corvane
