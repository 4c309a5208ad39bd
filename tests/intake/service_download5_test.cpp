// Downloads through the remote service in mode 6 (generation 5) against
// the fake service on loopback: one login per object, each object's own
// counter, message parts acknowledged one by one, the object parameters
// and the options merge with the service's new id.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

#include "data/object_options_blob.h"
#include "intake/service_download.h"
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
using test::FakeServiceObject5;

// Keeps what the download reports so a test can read it afterwards. Calls with an empty body are
// ones these tests do not look at.
struct Sink : DownloadSink {
    QStringList lines;
    QStringList failures;
    QVector<obj> updated;
    QVector<QPair<qint32, qint32>> renamed;
    void status(const QString& line, bool append) override
    {
        // A line without `append` replaces the last one, so `lines` holds what a screen would show
        // in the end. The very first line is added either way, as there is nothing to replace.
        if (!append && !lines.isEmpty())
            lines.last() = line;
        else
            lines << line;
    }
    void progress(int, int) override {}
    void breakButton(bool) override {}
    void counter(qint64) override {}
    // Added to and not replaced, because the objects may be reported over several calls.
    void objectsSynced(const QVector<obj>& u, const QVector<qint32>&) override { updated += u; }
    void objectRenamed(qint32 oldId, qint32 newId) override { renamed << qMakePair(oldId, newId); }
    void liveStates(const LiveUpdates&) override {}
    void messages(const mess_auto_array&) override {}
    void failure(const QString& text) override { failures << text; }
    QString all() const { return lines.join(QLatin1Char('\n')); }
};

// A 16-byte record is made from the 17-byte one by taking out the byte at index 14. The time is
// yesterday plus `salt` minutes, so salt 3 gives 00:03 and different salts give different rows.
QByteArray record16(int salt)
{
    const DeviceRecordBytes r = test::position_record(std::floor(Now()) - 1 + salt / 1440.0, salt);
    QByteArray b(reinterpret_cast<const char*>(r.data()), 17);
    b.remove(14, 1);
    return b;
}

// The same kind of position wrapped in a whole tracker packet, which carries the device number
// that a 16-byte record lacks.
QByteArray packet5(int device, int salt)
{
    test::TrackerPacketFields f;
    f.device = quint16(device);
    return test::build_tracker_packet(f, {test::position_record(std::floor(Now()) - 1 + salt / 1440.0, salt)});
}

// One length byte and then the text, so a text over 255 bytes would get a wrapped length.
QByteArray text8(const QByteArray& t) { return char(t.size()) + t; }
// High byte first: 2000 goes out as 07 D0.
QByteArray be16(int v) { return QByteArray(1, char(v >> 8)) + char(v & 0xFF); }

// The parameters payload; K = 0 when `full` is false.
QByteArray parameters(const QByteArray& name, bool full, const QByteArray& options = {})
{
    QByteArray p = text8(name) + text8("Client") + text8("Descr");
    if (!full) {
        // A length of zero stands in place of the whole block, and the last text follows directly.
        p += be16(0);
    } else {
        QByteArray rest;
        rest += char(1);
        rest += text8("P-77");
        // The float goes low byte first here, unlike the fuel value in the generation 1 object
        // record.
        rest += QByteArray::fromHex("00002041");  // 10.0
        rest += be16(0);
        // The 2000 comes back as maxfuel in the renaming test.
        rest += be16(1) + be16(2000) + be16(55) + be16(150);
        rest += be16(int(options.size())) + options;
        // The block is built first because its length goes in front of it. Without options it is 1
        // + 5 + 4 + 2 + 8 + 2 = 22 bytes, sent as 00 16.
        p += be16(int(rest.size())) + rest;
    }
    p += text8("123456789012345");
    return p;
}

// Starts with two local objects, 7 with counter 100 and 8 with counter 5, so a mix-up of counters
// between objects shows in the requests.
class ServiceDownload5Test : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it has to be
        // checked for here before the database is used.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(peer.start());
        addObject(7, "Seven", 100);
        addObject(8, "Eight", 5);
    }

    // Enters one object twice, as a row of gps_objects and as an element of `objects`, which job()
    // hands to the download. The two must agree: the counter, for one, sits in the options blob
    // and in rec_counter.
    void addObject(qint32 id, const QString& name, qint32 counter, bool active = true)
    {
        ObjectOptions x;
        x.recCounter = counter;
        x.idObj = id;
        QSqlQuery q(db());
        q.prepare("INSERT INTO gps_objects (id_obj, name, gos_number, charge_fuel, options, active) "
                  "VALUES (?, ?, 'KEEP', 33, ?, ?)");
        q.addBindValue(id);
        q.addBindValue(name);
        q.addBindValue(writeObjectOptions(x));
        q.addBindValue(active ? "1" : "0");
        ASSERT_TRUE(q.exec());
        all_obj a;
        a.obj.row_id = q.lastInsertId().toLongLong();
        a.obj.id_obj = a.last.id_obj = id;
        a.obj.name = name;
        // "p7" for object 7, the same password serviceObject() gives the service's side.
        a.obj.pass = QStringLiteral("p%1").arg(id);
        // The number padded with zeros to 16 digits; identity() packs the same digits.
        a.obj.imei = QStringLiteral("%1").arg(id, 16, 10, QLatin1Char('0'));
        a.obj.rec_counter = counter;
        a.obj.active = active;
        a.obj.type = 1;
        objects.push_back(a);
    }

    // Sixteen decimal digits read as hex pairs give 8 bytes, so id 12 would end in the byte 0x12
    // and not 0x0C.
    static QByteArray identity(qint32 id) { return QByteArray::fromHex(QByteArray::number(id).rightJustified(16, '0')); }

    FakeServiceObject5 serviceObject(qint32 id)
    {
        FakeServiceObject5 o;
        o.identity = identity(id);
        o.password = QByteArray("p") + QByteArray::number(id);
        return o;
    }

    // A job that only loads messages: synchronising and the personal account are off until a test
    // turns them on. It takes a copy of `objects`, so objects added later are not in it.
    DownloadJob job()
    {
        DownloadJob j;
        j.mode = DataSource::Service5;
        j.local = params();
        j.service.host = QStringLiteral("127.0.0.1");
        j.service.port = peer.port();
        j.service.login = QStringLiteral("demo");
        j.service.password = QStringLiteral("secret");
        j.service.dataSource = 6;
        j.service.autoTracking = true;
        j.devicePassword = tracker_device_password(QString::fromLatin1(kDefaultDevicePassword));
        j.pageSize = 2;
        j.localNow = Now();
        j.choice.sync = false;
        j.usePersonalAccount = false;
        j.objects = objects;
        for (int n = 867; n <= 936; ++n)
            j.texts.insert(n, QStringLiteral("t%1").arg(n));
        j.texts.insert(1004, QStringLiteral("Объект:"));
        j.autoTracking = true;
        j.seconds = {2, 3, 3, 2};
        return j;
    }

    // Takes the job by value, so a test can run the same one again. The break flag stays false and
    // is declared before the download that is given it, so it outlives it.
    DownloadOutcome run(DownloadJob j, Sink& sink)
    {
        std::atomic_bool brk{false};
        ServiceDownload d(std::move(j), sink, brk);
        return d.run();
    }

    qint64 count(const QString& sql)
    {
        QSqlQuery q(db());
        // -1 for a failed query keeps a missing table apart from an empty one, which gives 0.
        return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
    }

    // Reads the counter back from the stored options blob, which is where a later run would find
    // it; -1 if there is no such row.
    qint32 storedCounter(qint32 id)
    {
        QSqlQuery q(db());
        q.prepare("SELECT options FROM gps_objects WHERE id_obj=?");
        q.addBindValue(id);
        if (!q.exec() || !q.next())
            return -1;
        ObjectOptions x;
        readObjectOptions(q.value(0).toByteArray(), x);
        return x.recCounter;
    }

    // Payloads of the message requests (command 33 other than 0x10), in order.
    QStringList requests() const
    {
        // The log covers the peer's whole life, so after a second run the requests of the first
        // are still at the front.
        QStringList out;
        for (const QJsonValue& v : peer.log()) {
            const QJsonObject o = v.toObject();
            if (o.value("gen").toInt() == 5 && o.value("cmd").toInt() == 33 && o.value("payload").toString() != "10")
                out << o.value("payload").toString();
        }
        return out;
    }

    FakeService peer;
    std::vector<all_obj> objects;
};

TEST_F(ServiceDownload5Test, EachObjectStartsFromAndKeepsItsOwnCounter)
{
    FakeServiceObject5 seven = serviceObject(7);
    // Message 99 lies below the counter of 100 and must not be fetched. Bare 16-byte records and a
    // whole packet are mixed, and both kinds have to be stored.
    seven.messages = {{99, record16(1)}, {101, record16(2)}, {102, record16(3)}, {103, packet5(7, 4)}};
    FakeServiceObject5 eight = serviceObject(8);
    eight.messages = {{6, packet5(8, 5)}, {7, record16(6)}};
    peer.setObjects5({seven, eight});
    Sink sink;
    const DownloadOutcome o = run(job(), sink);
    EXPECT_TRUE(o.reachedEnd) << sink.all().toStdString();
    EXPECT_FALSE(o.exchangeFailed);
    // The end of each payload is the object's counter plus one: 0x65 is 101 for object 7 and 6 for
    // object 8.
    EXPECT_EQ(requests(), QStringList({"82000200000065", "82000200000006"}));
    // Each object has a table of its own here, sgps_coords followed by its id.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sgps_coords7"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sgps_coords8"), 2);
    EXPECT_EQ(o.rows, 5);
    EXPECT_EQ(storedCounter(7), 103);
    EXPECT_EQ(storedCounter(8), 7);
    ASSERT_EQ(sink.updated.size(), 2);
    EXPECT_EQ(sink.updated[0].rec_counter, 103);
    EXPECT_EQ(sink.updated[1].rec_counter, 7);
}

TEST_F(ServiceDownload5Test, WithoutCompressionTheKindIsPlainAndInactiveObjectsAreAskedOnlyWhenWanted)
{
    addObject(9, "Nine", 0, false);
    FakeServiceObject5 nine = serviceObject(9);
    nine.messages = {{1, record16(7)}};
    peer.setObjects5({serviceObject(7), serviceObject(8), nine});
    DownloadJob j = job();
    j.objects = objects;
    j.useCompression = false;
    Sink sink;
    run(j, sink);
    // The kind byte is 02 where the compressed request has 82. Object 9 is in the list but
    // inactive, so there are two requests.
    EXPECT_EQ(requests(), QStringList({"02000200000065", "02000200000006"}));

    j.loadInactiveObjects = true;
    j.choice.kind = DownloadChoiceKind::All;
    Sink again;
    run(j, again);
    const QStringList r = requests();
    // Two requests from the first run and three from this one.
    ASSERT_EQ(r.size(), 5);
    // Object 9 has counter 0 and is asked from 0, not from 1, so the plus one does not apply to a
    // counter of zero.
    EXPECT_EQ(r[4], "02000200000000");
    EXPECT_EQ(count("SELECT COUNT(*) FROM sgps_coords9"), 1);
}

TEST_F(ServiceDownload5Test, AMissingPartFailsAndKeepsWhatWasStoredWithTheCounterAtIt)
{
    FakeServiceObject5 seven = serviceObject(7);
    // With two messages to a part, 101 and 102 arrive and are stored. The part with 103 and 104 is
    // lost, so the counter stops at 102 and a later run can ask from 103.
    seven.messages = {{101, record16(1)}, {102, record16(2)}, {103, record16(3)}, {104, record16(4)}};
    peer.setObjects5({seven});
    FakeServiceFaults f;
    f.dropMessageReply = 2;  // the answer to the first acknowledgement
    peer.setFaults(f);
    Sink sink;
    const DownloadOutcome o = run(job(), sink);
    EXPECT_TRUE(o.exchangeFailed);
    EXPECT_TRUE(o.linkFailed);
    EXPECT_EQ(count("SELECT COUNT(*) FROM sgps_coords7"), 2);
    EXPECT_EQ(storedCounter(7), 102);
}

TEST_F(ServiceDownload5Test, ARefusedPersonalAccountIsNamedOnTheErrorPanelAndTheObjectsGoOn)
{
    // The job logs in with "secret", so the personal account is refused, while object 7 still logs
    // in with its own password.
    peer.setAccount("demo", "other");
    FakeServiceObject5 seven = serviceObject(7);
    seven.parameters = parameters("Seven!", false);
    peer.setObjects5({seven});
    DownloadJob j = job();
    j.choice.sync = true;
    j.choice.loadData = false;
    j.usePersonalAccount = true;
    j.texts.insert(1535, QStringLiteral("Неверный логин"));
    Sink sink;
    const DownloadOutcome o = run(j, sink);
    EXPECT_TRUE(sink.failures.contains(QStringLiteral("Неверный логин (login: \"demo\", password: \"secret\")")))
        << sink.failures.join('\n').toStdString();
    // The new name reached the row, which shows that the refused account did not stop the objects.
    EXPECT_TRUE(o.synced);
    EXPECT_EQ(count("SELECT COUNT(*) FROM gps_objects WHERE name='Seven!'"), 1);
}

TEST_F(ServiceDownload5Test, ParametersWithoutTheirRestKeepTheRowsPlateAndFuel)
{
    FakeServiceObject5 seven = serviceObject(7);
    seven.settings = QByteArray(30, '\x11');
    seven.parameters = parameters("Renamed", false);
    peer.setObjects5({seven});
    DownloadJob j = job();
    j.choice.sync = true;
    j.choice.loadData = false;
    Sink sink;
    const DownloadOutcome o = run(j, sink);
    EXPECT_TRUE(o.synced) << sink.all().toStdString();
    QSqlQuery q(db());
    // The plate 'KEEP' and the fuel 33 come from addObject() and must survive; the name, client,
    // imeis and the 30 settings bytes are the service's.
    ASSERT_TRUE(q.exec("SELECT name, gos_number, charge_fuel, client, imeis, LENGTH(hard) FROM gps_objects "
                       "WHERE id_obj=7") && q.next());
    EXPECT_EQ(q.value(0).toString(), "Renamed");
    EXPECT_EQ(q.value(1).toString(), "KEEP");
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 33);
    EXPECT_EQ(q.value(3).toString(), "Client");
    EXPECT_EQ(q.value(4).toString(), "123456789012345");
    EXPECT_EQ(q.value(5).toInt(), 30);
    ASSERT_FALSE(sink.updated.isEmpty());
    // The object handed to the sink differs from the row: with no block in the reply it carries
    // 4096, 200 and an empty plate.
    EXPECT_EQ(sink.updated[0].maxfuel1, 4096);
    EXPECT_EQ(sink.updated[0].maxspeed, 200);
    EXPECT_EQ(sink.updated[0].gos_number, QString());
}

TEST_F(ServiceDownload5Test, ANewIdRenamesTheMessageTableOnlyWhenFreeAndAFailedRenameKeepsTheId)
{
    // The rename needs an existing table, and this run loads no messages that could create one.
    ASSERT_TRUE(QSqlQuery(db()).exec("CREATE TABLE sgps_coords7 (id int) ENGINE=MyISAM"));
    ObjectOptions seven;
    // The new id travels inside the options blob. 70 is free, so object 7 moves there.
    seven.idObj = 70;
    ObjectOptions eight;
    eight.idObj = 7;  // taken by a local row
    FakeServiceObject5 s7 = serviceObject(7);
    s7.parameters = parameters("Seven", true, writeObjectOptions(seven));
    FakeServiceObject5 s8 = serviceObject(8);
    s8.parameters = parameters("Eight", true, writeObjectOptions(eight));
    peer.setObjects5({s7, s8});
    DownloadJob j = job();
    j.choice.sync = true;
    j.choice.loadData = false;
    Sink sink;
    run(j, sink);
    EXPECT_EQ(sink.renamed, (QVector<QPair<qint32, qint32>>{{7, 70}}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM gps_objects WHERE id_obj=70"), 1);
    // Object 8 keeps its id: 7 counts as taken although object 7 moves to 70 in the same run.
    EXPECT_EQ(count("SELECT COUNT(*) FROM gps_objects WHERE id_obj=8"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema=DATABASE() AND "
                    "table_name='sgps_coords70'"),
              1);
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec("SELECT gos_number, maxfuel FROM gps_objects WHERE id_obj=70") && q.next());
    EXPECT_EQ(q.value(0).toString(), "P-77");
    EXPECT_EQ(q.value(1).toInt(), 2000);

    // A new id whose table cannot be renamed (object 8 has none): the id stays.
    ObjectOptions again;
    again.idObj = 80;
    s8.parameters = parameters("Eight", true, writeObjectOptions(again));
    peer.setObjects5({s8});
    Sink second;
    run(j, second);
    // The failed table rename must leave the row alone too, otherwise object 8 would be listed
    // under 80 with no messages table to match.
    EXPECT_TRUE(second.renamed.isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM gps_objects WHERE id_obj=8"), 1);
    EXPECT_FALSE(second.failures.isEmpty());
}

}  // namespace
}  // namespace corvane
