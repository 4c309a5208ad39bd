// The tracker server's stop at the program's end (stopBounded) while its
// thread does not answer: it comes back within its bounds, whatever keeps
// the thread, names the packets the store did not store, and the thread it
// let go ends on its own later without reaching the server object, whose
// end may come first.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSqlQuery>

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

#include "intake/tracker_store.h"
#include "platform/worker_threads.h"
#include "tests/support/table_lock.h"
#include "tests/support/test_caps.h"
#include "tests/support/thread_waits.h"
#include "tracker_server_fixture.h"

namespace corvane {
namespace CORVANE_TU {

using test::TrackerPeer;
using test::waitUntil;

// How long another workstation holds a table at most: far past the stop's
// bounds, so that a stop that waits for the table comes back only after it
// was let go (the test tells that apart by the order, not by a clock).
constexpr int kHoldMs = 60000;

// All the bounds of the stop one after the other, and the store's stop.
constexpr int kStopBoundsMs = TrackerServer::kStopStartMs + TrackerServer::kStopCutMs + TrackerServer::kStopEndMs
                              + TrackerServer::kThreadEndMs + TrackerServer::kStopEndMs;

QByteArray devicePacket(quint16 device, quint16 no)
{
    test::TrackerPacketFields fields;
    fields.device = device;
    fields.packetNo = no;
    return test::build_tracker_packet(fields, {test::position_record(Now() - 0.01 - no / 86400.0, no)});
}

// Holds the server's thread as its stop begins until the test opens it.
struct Gate {
    std::mutex mutex;
    std::condition_variable cv;
    bool entered = false;
    bool open = false;

    void pass()
    {
        std::unique_lock lock(mutex);
        entered = true;
        cv.notify_all();
        cv.wait(lock, [this] { return open; });
    }
    void release()
    {
        std::lock_guard lock(mutex);
        open = true;
        cv.notify_all();
    }
};

class TrackerServerClose : public test::TrackerServerTest {
protected:
    // Statements of the program waiting in the server for a table (the
    // processes list's text begins with `sqlStart`).
    qint64 waiting(const QString& sqlStart)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE '%1%'")
                          .arg(sqlStart));
    }

    // Sends `packet` and waits for its answer.
    static bool answered(TrackerPeer& device, const QByteArray& packet)
    {
        QByteArray reply;
        return device.send(packet)
            && waitUntil([&] { return device.read(9, &reply, 10) == TrackerPeer::ReadResult::Ok; });
    }
};

// A new device's packet is stored, and the server's thread asks the objects
// directory about it while another workstation holds gps_objects: the thread
// waits for the table. The stop does not wait for it: it comes back with
// the table still held, the packet stored and none named as not stored.
TEST_F(TrackerServerClose, ReturnsWhileTheThreadWaitsForAHeldDirectory)
{
    startServer();
    const int deletionsBefore = WorkerThreads::awaitingDeletion();
    test::TableLock held(params(), QStringLiteral("LOCK TABLES gps_objects WRITE"), kHoldMs);
    ASSERT_TRUE(held.locked());
    TrackerPeer device;
    ASSERT_TRUE(device.connectTo(server.port()));
    ASSERT_TRUE(device.send(devicePacket(41, 1)));
    ASSERT_TRUE(waitUntil([&] { return waiting(QStringLiteral("SELECT COUNT(*) FROM gps_objects")) > 0; }))
        << "the server's thread never asked the directory";

    QElapsedTimer took;
    took.start();
    const qsizetype unstored = server.stopBounded();
    const qint64 ms = took.elapsed();
    const bool stillHeld = held.held();
    std::printf("the stop took %lld ms\n", static_cast<long long>(ms));

    EXPECT_TRUE(stillHeld) << "the stop waited until the table was let go (" << ms << " ms)";
    EXPECT_LT(ms, testCapMs(kStopBoundsMs));
    EXPECT_EQ(unstored, 0);
    EXPECT_FALSE(server.isActive());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE id_obj=41")), 1);

    // Once the table is free the thread it let go ends, and its object is
    // deleted.
    held.release();
    EXPECT_TRUE(waitUntil([] { return test::threadsNamed("tracker_server").isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return WorkerThreads::awaitingDeletion() == deletionsBefore; }))
        << "the thread object let go was not deleted after its thread ended";
}

// The server's thread does not begin its stop at all while a packet's
// INSERT waits for gps_coords, which another workstation holds. The stop
// comes back within its bounds all the same, the store stopped without the
// thread: the packet is named as not stored and is not stored later either.
// The thread let go ends after the server object has gone, without reaching
// it (a sanitizer run sees any use of the freed object).
TEST_F(TrackerServerClose, NamesWhatTheStoreDidNotStoreWhenTheThreadDoesNotAnswer)
{
    auto gate = std::make_shared<Gate>();
    config.holdStop = [gate] { gate->pass(); };
    auto front = std::make_unique<TrackerServer>();
    QStringList lines;
    QObject::connect(front.get(), &TrackerServer::statusLine, &receiver, [&](const QString& l) { lines << l; });
    QString error;
    ASSERT_TRUE(front->start(config, &error)) << error.toStdString();

    TrackerPeer device;
    ASSERT_TRUE(device.connectTo(front->port()));
    ASSERT_TRUE(answered(device, devicePacket(42, 1)));
    test::TableLock held(params(), QStringLiteral("LOCK TABLES gps_coords WRITE"), kHoldMs);
    ASSERT_TRUE(held.locked());
    ASSERT_TRUE(device.send(devicePacket(42, 2)));
    ASSERT_TRUE(waitUntil([&] { return waiting(QStringLiteral("INSERT INTO gps_coords")) > 0; }))
        << "the store's INSERT never came";

    QElapsedTimer took;
    took.start();
    const qsizetype unstored = front->stopBounded();
    const qint64 ms = took.elapsed();
    const bool stillHeld = held.held();
    std::printf("the stop took %lld ms\n", static_cast<long long>(ms));
    {
        std::lock_guard lock(gate->mutex);
        EXPECT_TRUE(gate->entered) << "the thread never came to its stop";
    }
    EXPECT_TRUE(stillHeld) << "the stop waited until the table was let go (" << ms << " ms)";
    EXPECT_LT(ms, testCapMs(kStopBoundsMs));
    EXPECT_EQ(unstored, 1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(lines.contains(QStringLiteral("Сервер сообщений: поток сервера не остановился и оставлен")))
        << lines.join(QLatin1Char('\n')).toStdString();

    // The server object goes first; then the thread goes on to its end.
    front.reset();
    gate->release();
    EXPECT_TRUE(waitUntil([] { return test::threadsNamed("tracker_server").isEmpty(); }));
    held.release();
    EXPECT_TRUE(waitUntil([&] { return waiting(QStringLiteral("INSERT INTO gps_coords")) == 0; }));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM gps_coords WHERE id_obj=42")), 1)
        << "the packet named as not stored was stored after the stop";
}

}  // namespace
}  // namespace corvane
