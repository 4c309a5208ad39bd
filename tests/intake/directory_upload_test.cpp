// The objects directory handed to the remote side: the "ADD" record, mode 0
// against a service database on the private server, mode 1 against the
// fake service, mode 6's description in the options.
#include "data/object_options_blob.h"
#include "data/objects.h"
#include "data/objects_loader.h"
#include "intake/directory_upload.h"
#include "intake/service_report.h"
#include "intake/service_sock.h"
#include "shell/codings.h"
#include "shell/cp1251.h"
#include "shell/language.h"
#include "tests/support/fake_service.h"
#include "tests/support/remote_databases.h"
#include "tests/support/schema_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

using test::FakeService;

// Follows the objects directory from the local gps_objects table to a remote service by three
// routes. Rows are read into UploadRow values and then written straight into a service database
// (mode 0), sent as RMO and ADD exchanges over a socket (mode 1), or stored as descriptions in the
// objects' options and passed on through a callback (mode 6). The outcome is checked on the far
// side: in the remote table, in the fake service's log, or in the options read back. Lines
// collects report messages in memory.
struct Lines : ServiceReport {
    QStringList lines, errors, balloons;
    void status(const QString& line) override { lines << line; }
    void errorLine(const QString& line) override { errors << line; }
    void balloon(const QString& t, const QString& x) override { balloons << t + u'|' + x; }
};

// Only the fields set here differ from the defaults; tests that need a plate, description, drivers
// or options add them afterwards.
ServiceObjectV1 object(const QString& name, qint32 id)
{
    ServiceObjectV1 o;
    o.name = name;
    o.id = id;
    o.chargeFuel = 10.0f;
    o.maxfuel = 4095;
    o.capacity = 40;
    o.maxspeed = 160;
    return o;
}

TEST(AddRecord, TheGoldenRecordAndItsLimits)
{
    ServiceObjectV1 o = object("A", 300);
    o.plate = "B";
    o.chargeFuel = 1.0f;
    o.maxspeed = 200;
    QString why;
    const QByteArray r = addRecord(o, &why);
    ASSERT_EQ(r.size(), 24);
    // Numbers are written most significant byte first: 300 is 0x012c, 1.0f is 3f800000, and the
    // last group is 0, 4095, 40 and 200 as 16-bit words.
    EXPECT_EQ(r.mid(2, 2).toHex(), "012c");
    EXPECT_EQ(r.mid(6, 4).toHex(), "3f800000");
    EXPECT_EQ(r.mid(14, 8).toHex(), "00000fff002800c8");

    // The record reads back as the service lists it (from byte 12 of a reply).
    ServiceObjectV1 back;
    ASSERT_TRUE(parse_object_v1(QByteArray(12, '\0') + r, &back));
    EXPECT_EQ(back.name, "A");
    EXPECT_EQ(back.id, 300);
    EXPECT_EQ(back.maxspeed, 200);

    // The record has 16 bits for the number, so a larger one wraps: 70000 - 65536 = 4464 = 0x1170.
    EXPECT_EQ(addRecord(object("x", 70000), &why).mid(2, 2).toHex(), "1170");  // 4464

    // Oversized texts are cut to what their length fields can express: 255 characters for the name
    // and 65535 for the description. Drivers are 80001 bytes here, and the cut falls back to the
    // last line end within the limit, leaving 40001 bytes rather than half a line.
    ServiceObjectV1 big = object(QString(300, QChar(u'Ж')), 5);
    big.description = QString(70000, 'd');
    big.drivers = QByteArray(40000, 'a') + '\n' + QByteArray(40000, 'b');
    const QByteArray cut = addRecord(big, &why);
    ASSERT_FALSE(cut.isEmpty());
    ASSERT_TRUE(parse_object_v1(QByteArray(12, '\0') + cut, &back));
    EXPECT_EQ(back.name, QString(255, QChar(u'Ж')));
    EXPECT_EQ(back.description.size(), 65535);
    EXPECT_EQ(back.drivers, QByteArray(40000, 'a') + '\n');  // cut at a line's end

    // Options are not cut: one byte over 65535 makes addRecord refuse the whole object with an
    // empty result and the size in the reason. Callers must check for the empty record.
    big.options = QByteArray(65536, 'o');
    why.clear();
    EXPECT_TRUE(addRecord(big, &why).isEmpty());
    EXPECT_TRUE(why.contains("65536"));
}

class DirectoryUploadTest : public test::SchemaDatabaseTest {
protected:
    void addObject(qint32 id, const QVariant& name, bool active, const QByteArray& options = "opts")
    {
        QSqlQuery q(db());
        q.prepare("INSERT INTO gps_objects (id_obj, name, gos_number, charge_fuel, description, minfuel, maxfuel, "
                  "capacity, maxspeed, drivers, options, active) VALUES (?, ?, 'A123', 12.5, ?, 1, 4000, 60, 90, ?, ?, ?)");
        q.addBindValue(id);
        q.addBindValue(name);
        q.addBindValue(QString::fromUtf8("Описание %1").arg(id));
        // The explicit length keeps the leading zero byte, which would otherwise end the string at
        // once. The number at the end makes each object's drivers distinct.
        q.addBindValue(QByteArray("\x00\x01\xff", 3) + QByteArray::number(id));
        q.addBindValue(options);
        q.addBindValue(active ? "1" : "0");
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    QVector<UploadRow> rows()
    {
        QVector<UploadRow> out;
        QString error;
        QSqlDatabase local = db();
        EXPECT_TRUE(readUploadRows(local, &out, &error)) << error.toStdString();
        return out;
    }
};

TEST_F(DirectoryUploadTest, AnUnreadableNameIsSentAsObjectAndItsNumber)
{
    // A null QString is bound as SQL NULL, which leaves the object without a name.
    addObject(7, QVariant(QMetaType::fromType<QString>()), true);
    const QVector<UploadRow> r = rows();
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].record.name, restr(1004) + "7");
    EXPECT_TRUE(r[0].active);
}

TEST_F(DirectoryUploadTest, Mode0ReplacesActiveRowsAndDeletesUnknownNumbersWhole)
{
    test::ExtraDatabase remote("svc");
    ASSERT_TRUE(remote.ok()) << remote.error().toStdString();
    ASSERT_TRUE(test::createServiceTables(remote)) << remote.error().toStdString();
    ASSERT_TRUE(test::addServiceUser(remote, 5, "acme", "pw"));
    ASSERT_TRUE(test::addServiceUser(remote, 6, "other", "pw"));
    // Rows start with old options and no drivers, so a replaced row is easy to tell from one left
    // alone.
    auto remoteObject = [&](qint32 owner, qint32 oid, const char* name) {
        test::ServiceObjectRow r;
        r.owner = owner;
        r.oid = oid;
        r.name = QString::fromLatin1(name);
        r.options = QByteArray("old");
        ASSERT_TRUE(test::addServiceObject(remote, r));
    };
    remoteObject(5, 1, "old one");
    remoteObject(5, 2, "inactive kept");
    remoteObject(5, 4464, "unknown, 70000 mod 65536");
    remoteObject(5, 9, "unknown");
    // It has the same number 9 as the unknown object of account 5, to show that deletion is
    // limited to the owner that logged in.
    remoteObject(6, 9, "another account");
    addObject(1, "One", true);
    addObject(2, "Two", false);
    addObject(70000, "Big", true);

    QSqlDatabase r = remote.db();
    // A wrong login or password changes nothing.
    const auto count = [&] {
        // A failed query counts as -1, so it cannot pass for an unchanged table.
        QSqlQuery q(r);
        return q.exec("SELECT COUNT(*) FROM objects") && q.next() ? q.value(0).toInt() : -1;
    };
    // The outcome's text separates the two refusals: 1001 for an unknown login, 1003 for a wrong
    // password.
    EXPECT_EQ(upload_mode0(r, rows(), "nobody", "pw").text, 1001);
    EXPECT_EQ(upload_mode0(r, rows(), "acme", "wrong").text, 1003);
    EXPECT_EQ(count(), 5);

    const UploadOutcome o = upload_mode0(r, rows(), "acme", "pw");
    ASSERT_TRUE(o.done) << o.why.toStdString();
    QSqlQuery q(r);
    ASSERT_TRUE(q.exec("SELECT owner, oid, name, HEX(drivers), options, description, maxspeed FROM objects "
                       "ORDER BY owner, oid"));
    QStringList got;
    while (q.next())
        got << QStringLiteral("%1/%2/%3/%4/%5/%6/%7")
                   .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                        q.value(4).toString(), q.value(5).toString(), q.value(6).toString());
    // Number 2 is inactive locally but known, so its remote row stays as it was. Mode 0 compares
    // whole numbers: 70000 is stored as such, and 4464 counts as unknown and is deleted. HEX shows
    // the drivers byte for byte, 0001FF followed by 31 for the digit 1.
    EXPECT_EQ(got, (QStringList{"5/1/One/0001FF31/opts/Описание 1/90", "5/2/inactive kept//old//0",
                                "5/70000/Big/0001FF3730303030/opts/Описание 70000/90", "6/9/another account//old//0"}));
}

class DirectoryUploadServiceTest : public DirectoryUploadTest {
protected:
    void SetUp() override
    {
        DirectoryUploadTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked before going on without a usable database.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(peer.start());
        peer.setAccount("acme", "pw");
        config.host = QStringLiteral("127.0.0.1");
        config.port = peer.port();
        config.login = QStringLiteral("acme");
        config.password = QStringLiteral("pw");
        config.dataSource = 1;
    }
    // Builds the service's list with addRecord itself, since an ADD record has the same layout as
    // a listed one.
    void remoteList(const QList<qint32>& numbers)
    {
        std::vector<QByteArray> records;
        QString why;
        for (qint32 n : numbers)
            records.push_back(addRecord(object(QStringLiteral("r%1").arg(n), n), &why));
        peer.setRecordsV1(records);
    }
    // "RMO 9", "ADD 1", ... in the order the service saw them.
    QStringList exchanges() const
    {
        QStringList out;
        for (const QJsonValue& v : peer.log()) {
            const QJsonObject e = v.toObject();
            const QString cmd = e.value("cmd").toString();
            // Entries with a number show it; an RMO or ADD logged without one appears as the bare
            // command. Other commands without a number, such as those of a login, are left out.
            if (e.contains("number"))
                out << cmd + ' ' + QString::number(e.value("number").toInt());
            else if (cmd == "RMO" || cmd == "ADD")
                out << cmd;
            else if (cmd == "GET" || cmd == "RCV")
                out << cmd;
        }
        return out;
    }

    FakeService peer;
    ServiceConfig config;
    Lines report;
};

TEST_F(DirectoryUploadServiceTest, Mode1ListsRemovesInOrderAndAddsEachActiveObject)
{
    remoteList({9, 1, 2});
    addObject(1, "One", true);
    addObject(2, "Two", false);
    addObject(70000, "Big", true);
    QList<QPair<int, int>> steps;
    ServiceSock sock(config);
    const UploadOutcome o =
        upload_mode1(sock, report, rows(), 5, [&](int done, int total) { steps << qMakePair(done, total); });
    ASSERT_TRUE(o.done) << o.why.toStdString();
    EXPECT_FALSE(o.linkFailed);
    // One RCV fetches each of the three listed records. Number 1 is removed because it is sent
    // anew and 9 because it is unknown here, while 2 is known but inactive and stays. The large
    // number goes out as 4464, since the ADD record carries only 16 bits.
    EXPECT_EQ(exchanges(), (QStringList{"GET", "RCV", "RCV", "RCV", "RMO 1", "RMO 9", "ADD 1", "ADD 4464"}));
    EXPECT_EQ(steps.first(), qMakePair(0, 3));
    // value() gives a default pair when there are fewer than four reports, so the check fails
    // instead of reading past the list.
    EXPECT_EQ(steps.value(3), qMakePair(3, 3));
    EXPECT_FALSE(sock.connected());
}

TEST_F(DirectoryUploadServiceTest, Mode1WithNoActiveObjectOnlyRemovesUnknownNumbers)
{
    remoteList({9, 1});
    addObject(1, "One", false);
    ServiceSock sock(config);
    const UploadOutcome o = upload_mode1(sock, report, rows(), 5);
    ASSERT_TRUE(o.done);
    // Number 1 is inactive but still in the local directory, which is enough to keep it on the
    // service.
    EXPECT_EQ(exchanges(), (QStringList{"GET", "RCV", "RCV", "RMO 9"}));
}

TEST_F(DirectoryUploadServiceTest, AMissingAcknowledgementStopsWithTheLinkFailed)
{
    remoteList({});
    addObject(1, "One", true);
    addObject(3, "Three", true);
    // Only ADD goes unanswered; the login and the empty list still work, so the failure falls on
    // the first object.
    test::FakeServiceFaults f;
    f.unanswered = "ADD";
    peer.setFaults(f);
    ServiceSock sock(config);
    const UploadOutcome o = upload_mode1(sock, report, rows(), 1);
    EXPECT_FALSE(o.done);
    EXPECT_TRUE(o.linkFailed);
    // Object 3 is not tried after the failure. The unanswered ADD is logged without a number,
    // hence the bare name.
    EXPECT_EQ(exchanges(), (QStringList{"GET", "ADD"}));  // the first ADD got no answer
}

TEST_F(DirectoryUploadTest, Mode6PutsTheDescriptionIntoTheOptionsAndGoesOnAfterAFailure)
{
    addObject(1, "One", true, QByteArray());
    addObject(2, "Two", true, QByteArray());
    addObject(3, "Three", false, QByteArray());
    QSqlQuery blank(db());
    // Object 1 gets an empty description while staying active, to see what is stored when there is
    // nothing to encode.
    ASSERT_TRUE(blank.exec("UPDATE gps_objects SET description='' WHERE id_obj=1"));
    Objects objects;
    for (qint32 id : {1, 2, 3}) {
        all_obj o;
        o.obj.id_obj = id;
        objects.insert(o);
    }
    QList<qint32> sent;
    QSqlDatabase local = db();
    const UploadOutcome o = upload_mode6(local, rows(), objects, [&](const obj& object) {
        sent << object.id_obj;
        return object.id_obj != 2;  // the service refuses object 2
    });
    // A refused object does not make the run fail: done stays true and the refusal is only
    // counted.
    EXPECT_TRUE(o.done);
    EXPECT_EQ(o.failedObjects, 1);
    EXPECT_EQ(sent, (QList<qint32>{1, 2}));
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec("SELECT id_obj, options FROM gps_objects ORDER BY id_obj"));
    QStringList names;
    while (q.next()) {
        ObjectOptions options;
        readObjectOptions(q.value(1).toByteArray(), options);
        names << options.inputNames[0];
    }
    // The first input name carries the prefix followed by the Base64 of the description's cp1251
    // bytes; an empty description leaves the prefix alone. Object 2 has its options stored
    // although the callback refused it, and inactive object 3 is neither changed nor sent.
    EXPECT_EQ(names, (QStringList{"#base64#", "#base64#" + B64Encode(toCp1251(QString::fromUtf8("Описание 2"))), ""}));
}

}  // namespace
}  // namespace corvane
