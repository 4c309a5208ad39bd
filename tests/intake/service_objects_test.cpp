// The account's object list merged into the objects and gps_objects on the
// private server, fetched from the fake service.
#include "data/objects.h"
#include "data/schema.h"
#include "intake/service_login.h"
#include "intake/service_objects.h"
#include "intake/service_sock.h"
#include "tests/support/fake_service.h"
#include "tests/support/private_server_fixture.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::FakeService;
using corvane::test::FakeServiceFaults;
using corvane::test::FakeServiceObject;

namespace CORVANE_TU {

// Puts all three channels into one list, so a test finds a text with contains whichever way it was
// reported. Balloon titles are dropped.
struct QuietReport : ServiceReport {
    QStringList lines;
    void status(const QString& line) override { lines << line; }
    void errorLine(const QString& line) override { lines << line; }
    void balloon(const QString&, const QString& text) override { lines << text; }
};

// One row as rows() reads it. The defaulted comparison covers all six fields, which lets a whole
// table snapshot be compared with a single EXPECT_EQ.
struct Row {
    qint32 id;
    QString name, plate, imei, pass;
    int type;
    bool operator==(const Row&) const = default;
};

class ServiceObjects : public test::DatabaseTest {
protected:
    // The base SetUp has to run first because db() and the schema depend on it, and the peer must
    // be started before its port is copied into the config.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        QSqlDatabase d = db();
        ASSERT_TRUE(createSchema(d).ok());
        // 40001 exists but this user does not see it; 40002 is in memory.
        exec("INSERT INTO gps_objects (id_obj, name, imei, pass) VALUES (40001, 'hidden', 'FFFF000000000001', 'h')");
        exec("INSERT INTO gps_objects (id_obj, name, imei, pass) VALUES (40002, 'seen', 'AA00000000000002', 'old')");
        // Object 7 keeps a 15-digit device number where the others keep a hex id, so a record can
        // match it only through its bcd part.
        exec("INSERT INTO gps_objects (id_obj, name, imei, pass) VALUES (7, 'by number', '354001123456789', 'bcd')");
        addObject(40002, "AA00000000000002", "old");
        addObject(7, "354001123456789", "bcd");
        ASSERT_TRUE(peer.start());
        config.host = QStringLiteral("127.0.0.1");
        config.port = peer.port();
        config.login = QStringLiteral("acct");
        config.password = QStringLiteral("pw");
        config.dataSource = 6;
        peer.setAccount("acct", "pw");
    }
    // A failed ASSERT leaves only this helper. The caller runs on, with the test already marked as
    // failed.
    void exec(const char* sql)
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(QString::fromUtf8(sql))) << sql;
    }
    // Fills the in-memory list only. The matching gps_objects row has to be inserted separately,
    // and leaving this call out is what makes 40001 hidden.
    void addObject(qint32 id, const char* imei, const char* pass)
    {
        all_obj o;
        o.obj.id_obj = id;
        o.obj.imei = QString::fromLatin1(imei);
        o.obj.pass = QString::fromLatin1(pass);
        objects.insert(o);
    }
    // Each call uses a fresh socket, so repeated fetches are independent. The socket must end up
    // disconnected on success and on failure alike.
    bool fetch()
    {
        ServiceSock sock(config);
        QSqlDatabase d = db();
        const bool ok = get_objects2(sock, objects, d, report);
        EXPECT_FALSE(sock.connected());
        return ok;
    }
    // Ordering by id_obj fixes the indexes the tests use: 7 is at 0, 40001 at 1, 40002 at 2, and
    // new objects follow from 3.
    QVector<Row> rows()
    {
        QVector<Row> out;
        QSqlQuery q(db());
        q.exec("SELECT id_obj, name, gos_number, imei, pass, type FROM gps_objects ORDER BY id_obj");
        while (q.next())
            out.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                        q.value(4).toString(), q.value(5).toInt()});
        return out;
    }
    bool tableExists(qint32 id)
    {
        QSqlQuery q(db());
        q.exec(QStringLiteral("SHOW TABLES LIKE 'sgps_coords%1'").arg(id));
        return q.next();
    }
    // Returns a pointer into allObjects, so look the object up again after a fetch that may have
    // added some. An unknown id gives nullptr.
    const all_obj* find(qint32 id) const
    {
        const int i = objects.ind_from_id_obj(id);
        return i < 0 ? nullptr : &objects.allObjects[i];
    }

    // The id and the bcd number are written as hex and turned into bytes, while the password goes
    // in as it stands. Without bcdHex the record carries an empty number.
    static FakeServiceObject rec(const char* idHex, quint8 version, const char* pass, const char* bcdHex = "")
    {
        return {QByteArray::fromHex(idHex), version, QByteArray(pass), QByteArray::fromHex(bcdHex)};
    }

    FakeService peer;
    ServiceConfig config;
    Objects objects;
    QuietReport report;
};

TEST_F(ServiceObjects, NewObjectsTakeFreeIdsOfTheTableWithTheirMessageTables)
{
    // The third record repeats the id and password of 40002, so it counts in the list of three but
    // must create nothing. The other two differ in version: 4 is expected to give type 0, and 5 to
    // give type 1.
    peer.setObjects({rec("0102030405060708", 4, " new4\t"), rec("0102030405060709", 5, "new5"),
                     rec("AA00000000000002", 5, "old")});
    ASSERT_TRUE(fetch());
    // 40001 is taken by a row that memory does not know and 40002 by one that it does, so the
    // first free ids are 40003 and 40004.
    const all_obj* a = find(40003);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->obj.name, "Object #40003");
    EXPECT_EQ(a->obj.gos_number, "#40003");
    EXPECT_EQ(a->obj.imei, "0102030405060708");
    EXPECT_EQ(a->obj.pass, "new4");  // blanks and control characters trimmed
    EXPECT_EQ(a->obj.type, 0);
    EXPECT_TRUE(a->obj.active);
    const all_obj* b = find(40004);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->obj.type, 1);
    EXPECT_TRUE(tableExists(40003));
    EXPECT_TRUE(tableExists(40004));
    const QVector<Row> r = rows();
    // Three rows from SetUp and two new ones. Memory counts one fewer, because the hidden object
    // is not brought in by the fetch.
    ASSERT_EQ(r.size(), 5);
    EXPECT_EQ(r[3], (Row{40003, "Object #40003", "#40003", "0102030405060708", "new4", 0}));
    EXPECT_EQ(r[4], (Row{40004, "Object #40004", "#40004", "0102030405060709", "new5", 1}));
    EXPECT_EQ(objects.size(), 4);
    EXPECT_TRUE(report.lines.contains("Objects: 3"));
    EXPECT_TRUE(report.lines.contains("id: 0102030405060709 version: 5"));

    // The same list again changes nothing.
    ASSERT_TRUE(fetch());
    EXPECT_EQ(rows(), r);
    EXPECT_EQ(objects.size(), 4);
}

TEST_F(ServiceObjects, AnotherPasswordAndADeviceNumberUpdateTheirObjects)
{
    // The first record has the id of 40002 with another password, which replaces the stored one.
    // The second has an unknown id, but its number is that of object 7 padded with F to sixteen
    // hex digits, so that object takes over the id BB00000000000003.
    peer.setObjects({rec("AA00000000000002", 5, "fresh"),
                     rec("BB00000000000003", 4, "bcd", "354001123456789F")});
    ASSERT_TRUE(fetch());
    EXPECT_EQ(find(40002)->obj.pass, "fresh");
    EXPECT_EQ(find(7)->obj.imei, "BB00000000000003");
    const QVector<Row> r = rows();
    ASSERT_EQ(r.size(), 3);
    EXPECT_EQ(r[0].imei, "BB00000000000003");
    EXPECT_EQ(r[0].pass, "bcd");
    EXPECT_EQ(r[2].pass, "fresh");
    EXPECT_EQ(r[1].pass, "h");  // the hidden object is not touched
}

TEST_F(ServiceObjects, ABrokenOrRefusedListChangesNothing)
{
    // Applied even in part, this list would add a row or change the password of 40002, so the
    // comparisons below would notice it.
    peer.setObjects({rec("0102030405060708", 4, "n1"), rec("AA00000000000002", 5, "other")});
    struct Case { const char* name; FakeServiceFaults faults; };
    FakeServiceFaults truncated; truncated.truncateList = 20;
    FakeServiceFaults overrun; overrun.listOverrun = true;
    FakeServiceFaults refused; refused.refuseLogin = true;
    // Taken once before the loop: each case has to leave the table as it was at the start, not
    // just as the previous case left it.
    const QVector<Row> before = rows();
    for (const Case& c : {Case{"truncated", truncated}, Case{"overrun", overrun}, Case{"refused", refused}}) {
        SCOPED_TRACE(c.name);
        peer.setFaults(c.faults);
        report = {};
        EXPECT_FALSE(fetch());
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(objects.size(), 2);
        EXPECT_EQ(find(40002)->obj.pass, "old");
    }
}

TEST_F(ServiceObjects, ParserChecksEveryLengthAgainstTheReply)
{
    // Command 49 with a count byte of zero is a valid, empty list. The same payload under command
    // 50 is not taken as a list at all.
    const QByteArray good = test::peer_frame_v5(49, QByteArray(1, '\0'));
    EXPECT_TRUE(parse_object_list(good, true, report).isList);
    EXPECT_FALSE(parse_object_list(test::peer_frame_v5(50, QByteArray(1, '\0')), true, report).isList);
    // Count 3, one record of 16 bytes present, the second announced past the end.
    QByteArray payload;
    payload.append(char(3));
    payload.append(char(16));
    // The sixteen bytes are the eight of the id, then 04, then a password length of 2 with 41 42
    // for "AB", which leaves four zero bytes for the number.
    payload.append(test::peer_aes(QByteArray::fromHex("01020304050607080402414200000000"), true));
    // Announces 200 bytes with none behind it. The parser must set cut and still keep the record
    // it has already read.
    payload.append(char(200));
    const ServiceObjectList l = parse_object_list(test::peer_frame_v5(49, payload), true, report);
    EXPECT_TRUE(l.cut);
    ASSERT_EQ(l.records.size(), 1);
    EXPECT_EQ(l.records[0].serviceId, "0102030405060708");
    EXPECT_EQ(l.records[0].password, "AB");
    EXPECT_EQ(l.records[0].bcd, "00000000");  // what the record holds of it
}

}  // namespace
