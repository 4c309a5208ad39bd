// send_tarvisk5: the object's settings record, built from its gps_objects
// row (found by id_obj), uploaded with command 35 to the fake service.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>

#include "data/objects.h"
#include "intake/service_config.h"
#include "intake/service_sock.h"
#include "intake/settings_upload.h"
#include "tests/support/fake_service.h"
#include "tests/support/schema_fixture.h"

namespace corvane {
namespace CORVANE_TU {

using test::FakeService;
using test::FakeServiceFaults;

// Keeps the channels apart, unlike a single list, because the tests check the last status line and
// the number of balloons separately. A balloon is stored as title|text.
struct Lines : ServiceReport {
    QStringList lines, errors, balloons;
    void status(const QString& line) override { lines << line; }
    void errorLine(const QString& line) override { errors << line; }
    void balloon(const QString& t, const QString& x) override { balloons << t + u'|' + x; }
};

class SettingsUploadTest : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this check
        // the fixture would go on without a usable database.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(peer.start());
        test::FakeServiceObject5 o;
        // Equal to the password of the object below, which is what lets the login succeed until a
        // test changes one of them.
        o.password = "1234";
        peer.setObjects5({o});
        config.host = QStringLiteral("127.0.0.1");
        config.port = peer.port();
        config.dataSource = 1;
        object.id_obj = 17;
        object.name = QStringLiteral("Truck1");
        object.pass = QStringLiteral("1234");
        object.type = 1;
    }

    // Object 17 at the second row, after object 16: the row number and the
    // object's place are not what finds it.
    void addRows()
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec("INSERT INTO gps_objects (id_obj, name) VALUES (16, 'Other')"));
        // charge_fuel and maxfuel are NULL on purpose, so that the record has to fill in its
        // defaults for them.
        q.prepare("INSERT INTO gps_objects (id_obj, name, client, id_group, gos_number, charge_fuel, minfuel, "
                  "maxfuel, capacity, maxspeed, drivers, options, hard) VALUES (17, 'Truck1', 'ACME1', 3, "
                  "'A123BC', NULL, 5, NULL, 50, 120, ?, ?, ?)");
        // The three blobs differ in length and in fill byte, so a length or a content found in the
        // wrong place of the record shows up.
        q.addBindValue(QByteArray(40, 'd'));
        q.addBindValue(QByteArray(62, 'o'));
        q.addBindValue(QByteArray(7, 'h'));
        ASSERT_TRUE(q.exec());
    }

    // Returns the first command 35 in the peer's log, or an empty object whose fields read as 0 or
    // an empty text. After a second upload it still gives the first one.
    QJsonObject settingsRequest() const
    {
        for (const QJsonValue& v : peer.log())
            if (v.toObject().value("cmd").toInt() == 35)
                return v.toObject();
        return {};
    }

    FakeService peer;
    ServiceConfig config;
    obj object;
    Lines report;
};

TEST_F(SettingsUploadTest, TheRecordCarriesTheRowWithItsDefaults)
{
    addRows();
    ObjectSettingsRow row;
    // With false as the third argument the hard column is left out, though the row has seven bytes
    // in it.
    ASSERT_TRUE(readObjectSettingsRow(db(), 17, false, &row));
    EXPECT_TRUE(row.hard.isEmpty());
    const QByteArray r = object_settings_record(row, QStringLiteral("1234"));
    // The texts and K take 21 bytes, K counts the next 126, and the length of the device settings
    // takes 2: 21 + 126 + 2 = 149. The 126 are 1 for the group, 7 for the plate, 4 for the float,
    // 2 + 40 for the drivers, 8 for the limits and 2 + 62 for the options.
    ASSERT_EQ(r.size(), 149);
    // name, password, client, empty fourth text, then K.
    EXPECT_EQ(r.left(21), QByteArray("\x06Truck1\x04" "1234\x05" "ACME1\x00\x00\x7E", 21));
    EXPECT_EQ(quint8(r.at(21)), 3);  // the group
    EXPECT_EQ(r.mid(22, 7), QByteArray("\x06" "A123BC"));
    // The float goes low byte first, whereas the integers around it go high byte first.
    EXPECT_EQ(r.mid(29, 4).toHex(), QByteArray("00002041"));  // 10.0 for NULL
    // The length of the drivers blob, 40 bytes, which then fills the record up to offset 75.
    EXPECT_EQ(r.mid(33, 2).toHex(), QByteArray("0028"));
    EXPECT_EQ(r.mid(75, 8).toHex(), QByteArray("00050fff00320078"));  // maxfuel NULL: 4095
    EXPECT_EQ(r.mid(83, 2).toHex(), QByteArray("003e"));
    // No device settings were read, so their length is zero and nothing follows it.
    EXPECT_EQ(r.right(2).toHex(), QByteArray("0000"));
    ASSERT_TRUE(readObjectSettingsRow(db(), 17, true, &row));
    EXPECT_EQ(row.hard, QByteArray(7, 'h'));
    // An id without a row is reported as false and not as a row full of defaults.
    EXPECT_FALSE(readObjectSettingsRow(db(), 99, false, &row));
}

TEST_F(SettingsUploadTest, TheAckIsLoggedAndATypeZeroObjectGoesWithoutDeviceSettings)
{
    addRows();
    ServiceSock sock(config);
    EXPECT_TRUE(send_tarvisk5(sock, db(), object, true, report, 2));
    EXPECT_EQ(settingsRequest().value("hard").toInt(), 7);
    ASSERT_EQ(peer.objects5().size(), 1u);
    EXPECT_EQ(peer.objects5()[0].received, QByteArray(7, 'h'));
    EXPECT_EQ(settingsRequest().value("name").toString(), "Truck1");
    // The same 126 that K holds in the record: the device settings come after that part and are
    // not counted in it.
    EXPECT_EQ(settingsRequest().value("rest").toInt(), 126);
    EXPECT_EQ(report.lines.first(), "Авторизация17:Truck1");
    EXPECT_EQ(report.lines.last(), "Настройки переданы");
    EXPECT_FALSE(sock.connected());

    // The call still asks for the device settings, so the zero found below comes from the type
    // alone.
    object.type = 0;
    // The first upload closed its socket, so the second gets its own.
    ServiceSock again(config);
    EXPECT_TRUE(send_tarvisk5(again, db(), object, true, report, 2));
    const QJsonArray log = peer.log();
    // The log now holds both uploads, so the last command 35 is looked for. Had the second never
    // been sent, the first would be found with its 7 bytes and the check would fail.
    int last35 = -1;
    for (qsizetype i = 0; i < log.size(); ++i)
        if (log.at(i).toObject().value("cmd").toInt() == 35)
            last35 = int(i);
    ASSERT_GE(last35, 0);
    EXPECT_EQ(log.at(last35).toObject().value("hard").toInt(), 0);
}

TEST_F(SettingsUploadTest, AnotherReplyOrARefusedLoginIsAFailure)
{
    addRows();
    FakeServiceFaults f;
    // The login still succeeds here and only the answer to the settings differs, so the failure
    // arises after the upload.
    f.rejectSettings = true;
    peer.setFaults(f);
    ServiceSock sock(config);
    EXPECT_FALSE(send_tarvisk5(sock, db(), object, false, report, 2));
    EXPECT_EQ(report.lines.last(), "Ошибка...");
    EXPECT_FALSE(sock.connected());

    object.pass = QStringLiteral("wrong");
    report.lines.clear();
    ServiceSock refused(config);
    EXPECT_FALSE(send_tarvisk5(refused, db(), object, false, report, 2));
    // The transfer line must be missing, which shows that the refused login ended the call before
    // any settings were sent.
    EXPECT_FALSE(report.lines.contains("Передача настроек"));
    EXPECT_EQ(report.balloons.size(), 1);  // interactive: the login's balloon
}

}  // namespace
}  // namespace corvane
