// Downloads through the remote service in mode 1 (generation 1) against
// the fake service on loopback, storing into a database of the private
// test server.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

#include "intake/service_download.h"
#include "intake/service_sock.h"
#include "intake/tracker_packet.h"
#include "shell/daycount.h"
#include "shell/settings.h"
#include "tests/support/fake_service.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/tracker_peer.h"

#include <cmath>

namespace corvane {
namespace CORVANE_TU {

using test::FakeService;
using test::FakeServiceFaults;
using test::FakeServiceMessage;

// Records what the download reports. `onLine` lets a test act in the middle of a run, at the
// moment a given status line appears.
struct Sink : DownloadSink {
    std::function<void(const QString&)> onLine;
    QStringList lines;
    QVector<qint64> counters;
    QStringList failures;
    QVector<obj> updated;
    QVector<qint32> inserted;

    void status(const QString& line, bool append) override
    {
        // Called before the line is stored, so the hook acts even on a line that merely replaces
        // the previous one.
        if (onLine)
            onLine(line);
        if (!append && !lines.isEmpty())
            lines.last() = line;
        else
            lines << line;
    }
    void progress(int, int) override {}
    void breakButton(bool) override {}
    void counter(qint64 id) override { counters << id; }
    void objectsSynced(const QVector<obj>& u, const QVector<qint32>& i) override
    {
        // Replaced and not added to, so after a run these hold the last synchronisation reported.
        updated = u;
        inserted = i;
    }
    void objectRenamed(qint32 oldId, qint32 newId) override { renamed << qMakePair(oldId, newId); }
    QVector<QPair<qint32, qint32>> renamed;
    void liveStates(const LiveUpdates&) override {}
    void messages(const mess_auto_array&) override {}
    void failure(const QString& text) override { failures << text; }
    QString all() const { return lines.join(QLatin1Char('\n')); }
};

void be16(QByteArray& b, quint16 v)
{
    b.append(char(v >> 8));
    b.append(char(v & 0xFF));
}

// One object record of the generation-1 object list (the bytes from 12).
QByteArray objectRecord(quint16 id, const QByteArray& name, const QByteArray& plate, float fuel,
                        const QByteArray& description = {})
{
    // Name, plate and description carry their length in front, and the later fields have no fixed
    // offset. A wrong length therefore shifts everything after it.
    QByteArray r;
    r.append(char(name.size()));
    r.append(name);
    be16(r, id);
    r.append(char(plate.size()));
    r.append(plate);
    quint32 bits;
    // Copies the bit pattern, as a cast would convert the number instead. 12.5 is 0x41480000 and
    // goes out as 41 48 00 00, high byte first.
    std::memcpy(&bits, &fuel, 4);
    for (int shift = 24; shift >= 0; shift -= 8)
        r.append(char((bits >> shift) & 0xFF));
    // The description has a two-byte length, where name and plate have one byte.
    be16(r, quint16(description.size()));
    r.append(description);
    be16(r, 0);  // drivers
    be16(r, 5);
    // This value is read back as maxfuel in the synchronisation test.
    be16(r, 4000);
    be16(r, 60);
    be16(r, 130);
    be16(r, 0);  // options
    return r;
}

class ServiceDownloadTest : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        // ASSERT in the base SetUp leaves only that function, so without this check the test would
        // go on without its database.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(peer.start());
    }

    // A job that only loads messages, in pages of 200, which holds everything these tests send in
    // one page. Tests about paging lower pageSize and set lastMessageId.
    DownloadJob job()
    {
        DownloadJob j;
        j.mode = DataSource::Service;
        j.local = params();
        j.service.host = QStringLiteral("127.0.0.1");
        j.service.port = peer.port();
        j.service.login = QStringLiteral("demo");
        j.service.password = QStringLiteral("secret");
        j.service.dataSource = 1;
        j.service.autoTracking = true;
        j.devicePassword = tracker_device_password(QString::fromLatin1(kDefaultDevicePassword));
        j.pageSize = 200;
        j.localNow = Now();
        j.choice.sync = false;
        for (int n = 867; n <= 936; ++n)
            j.texts.insert(n, QStringLiteral("t%1").arg(n));
        j.autoTracking = true;
        j.seconds = {2, 3, 3, 2};
        return j;
    }

    DownloadOutcome run(DownloadJob j, Sink& sink, qint64* counter = nullptr)
    {
        std::atomic_bool brk{false};
        ServiceDownload d(std::move(j), sink, brk);
        DownloadOutcome o = d.run();
        // Read here because the download object ends with this function. The counter is passed out
        // even after a failed run, and the failure tests depend on that.
        if (counter)
            *counter = d.counter();
        return o;
    }

    // A device packet of object `device` with one position record.
    static QByteArray packet(int device, int salt, const QByteArray& stray = {})
    {
        // The record's time is yesterday plus `salt` minutes, so packets with different salts
        // become different rows. `stray` puts extra bytes into the packet ahead of its checksum.
        test::TrackerPacketFields f;
        f.device = quint16(device);
        f.strayBeforeCrc = stray;
        return test::build_tracker_packet(f, {test::position_record(std::floor(Now()) - 1 + salt / 1440.0, salt)});
    }

    std::vector<FakeServiceMessage> messages(quint32 firstId, int n, int device = 7)
    {
        std::vector<FakeServiceMessage> m;
        // Ids run on from firstId and the salt is the index, so n messages give n distinct times.
        for (int i = 0; i < n; ++i)
            m.push_back({firstId + quint32(i), packet(device, i), quint16(device), 0});
        return m;
    }

    qint64 count(const QString& sql)
    {
        QSqlQuery q(db());
        // A query that fails gives -1, which no expected row count can match by accident.
        return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
    }

    // The payloads of the generation-1 requests `cmd`, in order.
    QStringList payloads(const QString& cmd) const
    {
        QStringList out;
        // Both the generation and the command are compared, since the log may hold requests of
        // another generation.
        for (const QJsonValue& v : peer.log())
            if (v.toObject().value("gen").toInt() == 1 && v.toObject().value("cmd").toString() == cmd)
                out << v.toObject().value("payload").toString();
        return out;
    }

    FakeService peer;
};

TEST_F(ServiceDownloadTest, NothingNewAsksForTheCounterPlusOneAndLeavesTheCounter)
{
    DownloadJob j = job();
    j.lastMessageId = 41;
    Sink sink;
    qint64 counter = 0;
    const DownloadOutcome o = run(j, sink, &counter);
    // 0x2A is 42, the counter 41 plus one.
    EXPECT_EQ(payloads("GET"), QStringList{"800000002A"});
    EXPECT_EQ(counter, 41);
    // With no message taken the counter is not even reported again, so nothing can overwrite the
    // stored one.
    EXPECT_TRUE(sink.counters.isEmpty());
    EXPECT_TRUE(sink.lines.contains("t895")) << sink.all().toStdString();
    EXPECT_EQ(o.rows, 0);
    EXPECT_FALSE(o.linkFailed);
    EXPECT_FALSE(o.exchangeFailed);
}

TEST_F(ServiceDownloadTest, PagesStoreEveryMessageOnceAndTheCounterEndsAtTheLargestId)
{
    // Seven messages in pages of 3: GET brings 100 to 102, the first RCV 103 to 105, the second
    // 106 alone and the third the empty answer. The short page does not end the run by itself.
    peer.setMessagesV1(messages(100, 7), 3);
    DownloadJob j = job();
    j.lastMessageId = 99;
    j.pageSize = 3;
    Sink sink;
    qint64 counter = 0;
    const DownloadOutcome o = run(j, sink, &counter);
    EXPECT_EQ(o.rows, 7) << sink.all().toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM gps_coords WHERE id_obj=7"), 7);
    // Seven distinct times among seven rows show that no message was stored twice in place of
    // another.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT `date`, `time`) FROM gps_coords"), 7);
    EXPECT_EQ(counter, 106);
    EXPECT_EQ(sink.counters.last(), 106);
    EXPECT_TRUE(o.reachedEnd);
    // Two more pages of 3, then the "nothing" that ends it.
    EXPECT_EQ(payloads("RCV"), QStringList({"03", "03", "03"}));
    // 0x64 is 100, the counter 99 plus one. The later pages are asked for with RCV, whose payload
    // is the page size.
    EXPECT_EQ(payloads("GET"), QStringList{"8000000064"});

    // A second run finds nothing new and stores nothing twice.
    j.lastMessageId = counter;
    Sink again;
    EXPECT_EQ(run(j, again).rows, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM gps_coords"), 7);
}

TEST_F(ServiceDownloadTest, TheBreakButtonEndsAfterThePageItIsOnWithThatPageStored)
{
    peer.setMessagesV1(messages(10, 6), 2);
    DownloadJob j = job();
    j.lastMessageId = 9;
    j.pageSize = 2;
    // The run() helper keeps its break flag to itself, so this test builds the download directly
    // to be able to set one.
    std::atomic_bool brk{false};
    Sink sink;
    sink.onLine = [&brk](const QString& line) {
        // The line with text 900 appears while the first page is in hand. The flag stops the run
        // after that page: messages 10 and 11 are stored, the counter is 11 and no RCV goes out.
        if (line.startsWith(QStringLiteral("t900")))
            brk.store(true);  // pressed while the first page is taken
    };
    ServiceDownload d(j, sink, brk);
    const DownloadOutcome o = d.run();
    EXPECT_TRUE(o.broken);
    // A break by the user is not a failure, so the two results are kept apart.
    EXPECT_FALSE(o.exchangeFailed);
    EXPECT_EQ(o.rows, 2);
    EXPECT_EQ(d.counter(), 11);
    EXPECT_TRUE(payloads("RCV").isEmpty());
}

TEST_F(ServiceDownloadTest, AMissingPageFailsWithMinusOneAndKeepsTheRowsBeforeIt)
{
    peer.setMessagesV1(messages(10, 6), 2);
    FakeServiceFaults f;
    f.dropMessageReply = 2;  // the first page comes, the second does not
    peer.setFaults(f);
    DownloadJob j = job();
    j.lastMessageId = 9;
    j.pageSize = 2;
    Sink sink;
    qint64 counter = 0;
    const DownloadOutcome o = run(j, sink, &counter);
    EXPECT_TRUE(o.exchangeFailed);
    EXPECT_TRUE(o.linkFailed);
    EXPECT_EQ(o.rows, 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM gps_coords"), 2);
    // The counter stands at the last stored message, 11, so a later run would ask from 12 and lose
    // nothing.
    EXPECT_EQ(counter, 11);
    EXPECT_FALSE(sink.failures.isEmpty());
}

TEST_F(ServiceDownloadTest, APageWhoseFrameCrcFailsIsAFailedExchange)
{
    peer.setMessagesV1(messages(10, 4), 2);
    FakeServiceFaults f;
    // The second reply does arrive, but damaged. It has to end like a missing one: its messages
    // are not stored and the counter does not pass them.
    f.corruptMessageReply = 2;
    peer.setFaults(f);
    DownloadJob j = job();
    j.lastMessageId = 9;
    j.pageSize = 2;
    Sink sink;
    qint64 counter = 0;
    const DownloadOutcome o = run(j, sink, &counter);
    EXPECT_TRUE(o.exchangeFailed);
    EXPECT_TRUE(o.linkFailed);
    EXPECT_EQ(count("SELECT COUNT(*) FROM gps_coords"), 2);
    EXPECT_EQ(counter, 11);
}

TEST_F(ServiceDownloadTest, ADevicePacketHoldingTheGetMarkDecodesWhole)
{
    std::vector<FakeServiceMessage> m = messages(1, 3);
    // Built with salt 1, like the packet it replaces, so the three times stay distinct. A decoder
    // that looked for "$GET" inside the data would cut the packet at this point.
    m[1].device = packet(7, 1, QByteArray("$GET\x01\x02", 6));
    // If the builder altered the stray bytes, the test would pass without proving anything.
    ASSERT_TRUE(m[1].device.contains("$GET"));
    peer.setMessagesV1(m);
    Sink sink;
    const DownloadOutcome o = run(job(), sink);
    EXPECT_EQ(o.rows, 3) << sink.all().toStdString();
    EXPECT_FALSE(o.exchangeFailed);
    EXPECT_EQ(count("SELECT COUNT(*) FROM gps_coords"), 3);
}

TEST_F(ServiceDownloadTest, PacketsOfAnotherDevicePasswordAreSkippedUnlessTheCheckIsOff)
{
    std::vector<FakeServiceMessage> m = messages(1, 2);
    test::TrackerPacketFields f;
    f.device = 7;
    // Differs from the device password in the job, so this packet is the one to be skipped.
    f.password = 123456;
    m.push_back({3, test::build_tracker_packet(f, {test::position_record(std::floor(Now()) - 1, 9)}), 7, 0});
    peer.setMessagesV1(m);
    Sink sink;
    qint64 counter = 0;
    EXPECT_EQ(run(job(), sink, &counter).rows, 2);
    EXPECT_EQ(counter, 3);  // the skipped message is dealt with too

    DownloadJob j = job();
    j.ignoreDevicePassword = true;
    // Empties the table so the second run stores its rows afresh. The new job starts from its own
    // default counter, and all three messages are asked for again.
    ASSERT_TRUE(QSqlQuery(db()).exec("DELETE FROM gps_coords"));
    Sink again;
    EXPECT_EQ(run(j, again).rows, 3);
}

// A packet of 16-byte records does not say whose records it holds; mode 1
// has no object to put them under, so they are refused, said so, and the
// counter moves past them as past any packet that yields nothing.
TEST_F(ServiceDownloadTest, SixteenByteRecordPacketsAreRefusedAndNothingGoesUnderObjectZero)
{
    std::vector<FakeServiceMessage> m = messages(1, 2);
    const DeviceRecordBytes r = test::position_record(std::floor(Now()) - 1 + 5 / 1440.0, 5);
    // Made from a 17-byte record by removing the byte at index 14. Two of them behind the two
    // opening bytes form the packet, which names no device.
    QByteArray sixteen(reinterpret_cast<const char*>(r.data()), 17);
    sixteen.remove(14, 1);
    m.push_back({3, QByteArray("$\x01", 2) + sixteen + sixteen, 7, 0});
    // An ordinary packet after the refused one, to show that the run goes on: two rows before it
    // and one after make 3, and the counter ends at 4.
    m.push_back({4, packet(7, 6), 7, 0});
    peer.setMessagesV1(m);
    Sink sink;
    qint64 counter = 0;
    const DownloadOutcome o = run(job(), sink, &counter);
    EXPECT_EQ(o.rows, 3) << sink.all().toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM gps_coords WHERE id_obj=0"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM gps_coords"), 3);
    EXPECT_EQ(counter, 4);
    EXPECT_TRUE(o.reachedEnd);
    EXPECT_FALSE(o.exchangeFailed);
    EXPECT_TRUE(sink.all().contains(QStringLiteral("16-байтовыми записями"))) << sink.all().toStdString();
}

TEST_F(ServiceDownloadTest, ObjectRecordsAreSynchronisedAndTheUsersListLimitsThem)
{
    peer.setRecordsV1({objectRecord(7, "Truck", "A123", 12.5f), objectRecord(8, "Bus", "B7", 10.0f),
                       objectRecord(9, "Van", "C9", 11.0f, "#base64#" + QByteArray("Descr").toBase64())});
    DownloadJob j = job();
    j.choice.sync = true;
    j.choice.loadData = false;
    j.limitObjects = true;
    // Object 8 is left out of the user's list, so its record must not reach the table.
    j.userObjects = {7, 9};
    Sink sink;
    const DownloadOutcome o = run(j, sink);
    EXPECT_TRUE(o.synced);
    EXPECT_TRUE(o.reachedEnd);
    // The table was empty, so both objects are reported as inserted.
    EXPECT_EQ(sink.inserted, QVector<qint32>({7, 9}));
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec("SELECT id_obj, name, gos_number, charge_fuel, description, maxfuel FROM gps_objects "
                       "ORDER BY id_obj"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 7);
    EXPECT_EQ(q.value(1).toString(), "Truck");
    EXPECT_EQ(q.value(2).toString(), "A123");
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 12.5);
    EXPECT_EQ(q.value(5).toInt(), 4000);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 9);
    // The service sent this description with the "#base64#" mark in front; it is stored decoded
    // and without the mark.
    EXPECT_EQ(q.value(4).toString(), "Descr");
    EXPECT_FALSE(q.next());
    // Three requests for three records: the record of object 8 is fetched as well and dropped on
    // this side.
    EXPECT_EQ(payloads("RCV").size(), 3);
}

TEST_F(ServiceDownloadTest, AnObjectRecordRunningPastItsReplyIsAFailedExchange)
{
    QByteArray cut = objectRecord(8, "Bus", "B7", 10.0f);
    // The five bytes are the options length (2), the value 130 (2) and the low byte of 60, so the
    // record ends in the middle of a value.
    cut.chop(5);  // the options length and the last fuel value are missing
    peer.setRecordsV1({objectRecord(7, "Truck", "A123", 12.5f), cut});
    DownloadJob j = job();
    j.choice.sync = true;
    Sink sink;
    const DownloadOutcome o = run(j, sink);
    EXPECT_TRUE(o.linkFailed);
    EXPECT_FALSE(o.reachedEnd);
    EXPECT_FALSE(sink.failures.isEmpty());
    // Object 7 came whole before the cut record and stays stored; the failure does not undo it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM gps_objects WHERE id_obj=7"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM gps_objects WHERE id_obj=8"), 0);
    EXPECT_TRUE(payloads("GET") == QStringList{"10"});  // no message request after it
}

TEST_F(ServiceDownloadTest, AnAccountWithoutObjectsGetsTheBoxAndNoMessageRequest)
{
    DownloadJob j = job();
    j.choice.sync = true;
    Sink sink;
    const DownloadOutcome o = run(j, sink);
    // Asserted before the box is read, since indexing an empty list would crash the test.
    ASSERT_EQ(o.boxes.size(), 1);
    EXPECT_EQ(o.boxes[0].text, "t890");
    // The payload 10 asks for the object list. As that comes back empty, no request for messages
    // follows.
    EXPECT_EQ(payloads("GET"), QStringList{"10"});
    EXPECT_FALSE(o.reachedEnd);
}

TEST_F(ServiceDownloadTest, ARefusedLoginSetsTheLinkLampAndAsksNothing)
{
    DownloadJob j = job();
    j.service.password = QStringLiteral("wrong");
    Sink sink;
    const DownloadOutcome o = run(j, sink);
    EXPECT_TRUE(o.linkFailed);
    // The exchange never began, so only the link counts as failed; a page lost later in a run sets
    // both.
    EXPECT_FALSE(o.exchangeFailed);
    EXPECT_TRUE(payloads("GET").isEmpty());
}

}  // namespace
}  // namespace corvane
