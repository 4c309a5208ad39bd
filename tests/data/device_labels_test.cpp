// The device version and power labels of the objects directory, from the
// newest service and power messages in both table forms.
#include "data/device_labels.h"
#include "data/schema.h"
#include "shell/language.h"
#include "tests/data/data_test_support.h"
#include "tests/support/schema_fixture.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Tests how the labels are cut out of raw message numbers and which messages supply them. The two
// setters are checked without a database; readDeviceLabels is then run on real tables, where the
// data source decides between the shared gps_coords and the object's own sgps_coords table.
// Version and power are looked up separately, so one can be found while the other keeps its "---".
TEST(DeviceLabels, VersionBytesAndPowerBits)
{
    DeviceLabels l;
    // Each label takes one byte, from the high one down: 03 is the device, 02 the GPS and 01 the
    // GPRS version.
    setVersionLabels(l, 0x030201);
    EXPECT_EQ(l.device, QStringLiteral("Прибор:3"));
    EXPECT_EQ(l.gps, QStringLiteral("GPS: 2"));
    EXPECT_EQ(l.gprs, QStringLiteral("GPRS: 1"));
    // Bit 0x80 chooses 12 over 24 volts and bit 0x40 chooses 5 over 10. The last row also sets the
    // six lower bits, which must change nothing.
    const struct {
        qint64 satellite;
        const char* text;
    } cases[] = {{0xC0, "Питание прибора:12 в. Чувствительность входа:5 в"},
                 {0x00, "Питание прибора:24 в. Чувствительность входа:10 в"},
                 {0x80, "Питание прибора:12 в. Чувствительность входа:10 в"},
                 {0x40 | 0x3F, "Питание прибора:24 в. Чувствительность входа:5 в"}};
    for (const auto& c : cases) {
        setPowerLabel(l, c.satellite);
        EXPECT_EQ(l.power, QString::fromUtf8(c.text)) << c.satellite;
    }
}

class DeviceLabelsDbTest : public SchemaDatabaseTest {};

TEST_F(DeviceLabelsDbTest, NewestMessagesOfTheObjectInBothTableForms)
{
    // Shared table: an older version, the newest one, another object's newer one.
    execOk(db(), QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, message, height, satellite) VALUES "
                                "(7, '2024-05-01', '10:00:00', 0x75, 0x010101, 0),"
                                "(7, '2024-05-02', '09:00:00', 0x3F, 0x030201, 0),"
                                "(7, '2024-05-02', '11:00:00', 255, 0x090909, 0),"
                                "(8, '2024-05-03', '09:00:00', 0x75, 0x050505, 0),"
                                "(7, '2024-05-01', '09:00:00', 6, 0, 0xC0)"));
    QSqlDatabase d = db();
    // The 0x3F row of 2 May wins over the 0x75 row of the day before. The row at 11:00 is later
    // still, but 255 is not a version message, and the newest row of all belongs to object 8.
    DeviceLabels l = readDeviceLabels(d, DataSource::RemoteMySql, 7);
    EXPECT_EQ(l.device, QStringLiteral("Прибор:3"));
    EXPECT_EQ(l.gps, QStringLiteral("GPS: 2"));
    EXPECT_EQ(l.gprs, QStringLiteral("GPRS: 1"));
    // The power text comes from message 6 with satellite 0xC0, although that is the object's
    // oldest row; the satellite values of the version rows play no part.
    EXPECT_EQ(l.power, restr(1009) + restr(1010) + restr(1012) + restr(1013));

    // The object's own table.
    execOk(db(), perObjectTableStatement(7));
    // This table has one mtime column in place of date and time. The newer row is inserted first,
    // so taking the last inserted row would give the wrong versions.
    execOk(db(), QStringLiteral("INSERT INTO sgps_coords7 (id_obj, mtime, message, height, satellite) VALUES "
                                "(7, '2024-05-02 09:00:00', 0x7A, 0x040506, 0),"
                                "(7, '2024-05-01 09:00:00', 0x70, 0x010101, 0)"));
    l = readDeviceLabels(d, DataSource::Service5, 7);
    EXPECT_EQ(l.device, QStringLiteral("Прибор:4"));
    EXPECT_EQ(l.gps, QStringLiteral("GPS: 5"));
    EXPECT_EQ(l.gprs, QStringLiteral("GPRS: 6"));
    EXPECT_EQ(l.power, QStringLiteral("---"));  // no power message there

    // No messages at all, or no table: every label stays "---".
    for (DataSource s : {DataSource::RemoteMySql, DataSource::Service5}) {
        // Object 9 has no rows in the shared table and no table of its own, so a query that fails
        // must end like one that finds nothing.
        l = readDeviceLabels(d, s, 9);
        for (const QString& text : {l.device, l.gps, l.gprs, l.power})
            EXPECT_EQ(text, QStringLiteral("---")) << toInt(s);
    }
}

}  // namespace
}  // namespace corvane::test
