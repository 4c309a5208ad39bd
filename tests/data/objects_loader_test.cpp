// Loading the tracked objects from the database and storing their state.
#include "data/blob_store.h"
#include "data/object_blobs.h"
#include "data/object_rights.h"
#include "data/objects_loader.h"
#include "data/schema.h"
#include "shell/cp1251.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/numtext.h"
#include "tests/data/data_test_support.h"
#include "tests/support/schema_fixture.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>

namespace corvane::test {
namespace CORVANE_TU {

// "Now" of these tests: 10 May 2024, 12:00 local, offset 0.
const double kNow = EncodeDate(2024, 5, 10) + 0.5;

// Sets up two groups and a loader whose clock and output are in the test's hands. The tests insert
// rows, blobs and messages by SQL, let the loader fill the shared objects array, and compare that
// array and the stored blobs with what they expect. Rows are addressed by row id and objects by
// id_obj, and the two differ, so the helpers and tests keep them apart.
class ObjectsLoaderTest : public SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        execOk(db(), QStringLiteral("INSERT INTO sgroups_objects (id, name) VALUES (1, 'Основная'), (2, 'Север')"));
    }

    // A loader whose status lines and errors are collected.
    std::unique_ptr<ObjectsLoader> loader(const ObjectRights& rights, DataSource dataSource = DataSource::RemoteMySql)
    {
        // The loader fills the fixture's objects, so the result stays there even when the loader
        // is a temporary that ends with its statement.
        auto l = std::make_unique<ObjectsLoader>(objects, db(), rights, dataSource, 0.0);
        ObjectsLoaderHooks hooks;
        hooks.log = [this](const QString& line, bool append) {
            // A line that is not appended takes the place of the last one, as on a status display.
            // With nothing there yet it is added, because last() needs a non-empty list.
            if (append || lines.isEmpty())
                lines << line;
            else
                lines.last() = line;
            // Keeps the replaced lines as well, which lets a test count the progress steps.
            allLines << line;
        };
        hooks.error = [this](const QString& e) { errors << e; };
        hooks.processEvents = [] {};
        // A fixed clock keeps the age limit on fuel messages independent of the day the tests run.
        hooks.now = [] { return kNow; };
        l->setHooks(hooks);
        return l;
    }

    // Inserts an object and returns its row id, which the blob helpers need. An empty name is
    // replaced by one made from the number, and the plate is made the same way: 263 gives А263ВС.
    qint64 addObject(qint32 idObj, const QString& name = QString(), int group = 1)
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral("INSERT INTO gps_objects (id_obj, name, id_group, gos_number) VALUES (?, ?, ?, ?)"));
        q.addBindValue(idObj);
        q.addBindValue(name.isEmpty() ? QStringLiteral("Объект %1").arg(idObj) : name);
        q.addBindValue(group);
        q.addBindValue(QStringLiteral("А%1ВС").arg(idObj));
        EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        return q.lastInsertId().toLongLong();
    }

    void setBlob(qint64 rowId, const char* column, const QByteArray& bytes)
    {
        QSqlDatabase connection = db();
        SaveToBlob(connection, BlobRow{QStringLiteral("gps_objects"), QStringLiteral("id"), rowId},
                   QLatin1String(column), bytes);
    }

    // Reads a blob back by row id. A column that was not set comes out empty and so equals
    // QByteArray().
    QByteArray getBlob(qint64 rowId, const char* column)
    {
        QSqlDatabase connection = db();
        QByteArray out;
        LoadFromBlob(connection, BlobRow{QStringLiteral("gps_objects"), QStringLiteral("id"), rowId},
                     QLatin1String(column), &out);
        return out;
    }

    // Adds a message to the shared table. The speed column has two uses: with message 255 it is
    // the speed of a position, with 4 or 6 it carries the fuel reading. The other columns get
    // fixed values, such as latitude 55.5 and angle 90, which the tests look for later.
    void addMessage(qint32 idObj, const char* date, const char* time, int message, qint64 speed,
                    int satellite = 0, const char* contr = "NOP")
    {
        QSqlQuery q(db());
        q.prepare(QStringLiteral(
            "INSERT INTO gps_coords (id_obj, date, time, lat, lon, height, speed, message, satellite, contr, "
            "lcontr, system, angle, starter, online) VALUES (?, ?, ?, 55.5, 37.25, 140, ?, ?, ?, ?, 7.5, 1, 90, 1, 1)"));
        q.addBindValue(idObj);
        q.addBindValue(QLatin1String(date));
        q.addBindValue(QLatin1String(time));
        q.addBindValue(speed);
        q.addBindValue(message);
        q.addBindValue(satellite);
        q.addBindValue(QString::fromUtf8(contr));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }

    // Shared by all loaders of a test, so a second loader works on what the first one left.
    Objects objects;
    QStringList lines;
    QStringList allLines;
    QStringList errors;
    FixedObjectRights everyObject;
};

// The row with the lower id stays, and the later one is deleted from the table, not just left out
// of the array.
TEST_F(ObjectsLoaderTest, DuplicateRowsLoseTheLaterOne)
{
    const qint64 first = addObject(5, QStringLiteral("первый"));
    const qint64 second = addObject(5, QStringLiteral("второй"));
    const qint64 other = addObject(3);
    ASSERT_TRUE(loader(everyObject)->refresh_all_objects());
    EXPECT_EQ(column(db(), QStringLiteral("select id from gps_objects order by id")),
              (QStringList{QString::number(first), QString::number(other)}));
    Q_UNUSED(second);
    ASSERT_EQ(objects.size(), 2);
    // Object 3 was added last but comes first, as the array is in id_obj order.
    EXPECT_EQ(objects.allObjects[0].obj.id_obj, 3);
    EXPECT_EQ(objects.allObjects[1].obj.name, QStringLiteral("первый"));
    EXPECT_EQ(objects.ind_from_id_obj(5), 1);
}

TEST_F(ObjectsLoaderTest, ObjectWithoutBlobsGetsDefaultsAndAComputedStatus)
{
    const qint64 row = addObject(263);
    // With the default range of 0 to 4096 and a capacity of 40, the reading 2048 gives 2048 / 4096
    // * 40 = 20.
    addMessage(263, "2024-05-10", "08:00:00", 4, 2048);          // fuel, this morning
    // Newest among the position messages only: the fuel message is later, but the position is
    // taken from message 255.
    addMessage(263, "2024-05-09", "23:00:00", 255, 61, 8, "Склад");  // newest position
    addMessage(263, "2024-05-09", "10:00:00", 255, 10);
    addMessage(264, "2024-05-10", "11:00:00", 255, 10);  // another object's
    ASSERT_TRUE(loader(everyObject)->refresh_all_objects());
    ASSERT_EQ(objects.size(), 1);
    const all_obj& a = objects.allObjects[0];
    const obj& o = a.obj;
    EXPECT_EQ(o.row_id, row);
    EXPECT_EQ(o.new_id_obj, 263);
    EXPECT_EQ(o.group_name, QStringLiteral("Основная"));
    EXPECT_EQ(o.gos_number, QStringLiteral("А263ВС"));
    EXPECT_TRUE(o.drivers.isEmpty());
    // The row has no options text and no limits of its own, so these are the defaults for both
    // tanks.
    EXPECT_EQ(o.minfuel1, 0);
    EXPECT_EQ(o.maxfuel1, 4096);
    EXPECT_EQ(o.capacity1, 40);
    EXPECT_EQ(o.minfuel2, 0);
    EXPECT_EQ(o.maxfuel2, 4096);
    EXPECT_EQ(o.capacity2, 40);
    EXPECT_EQ(o.level_tolerance1, 5);
    EXPECT_EQ(o.level_tolerance2, 5);
    EXPECT_EQ(o.idle_fuel, 1.0);
    EXPECT_EQ(o.drt_coef, 1.0);
    EXPECT_EQ(o.nosat_seconds, 3600);
    EXPECT_TRUE(o.active);

    // hard: defaults, stored; hard2: defaults in memory only.
    EXPECT_EQ(o.hard, defaultHard(263));
    EXPECT_EQ(o.hard2, defaultHard(263));
    EXPECT_EQ(getBlob(row, "hard"), create_hard_file(defaultHard(263)));
    EXPECT_EQ(getBlob(row, "hard2"), QByteArray());

    // Last state from the messages.
    EXPECT_EQ(a.fuel_now1, 20);
    // No message gave a reading for tank 2, and -1 stands for unknown, which keeps it apart from
    // an empty tank.
    EXPECT_EQ(a.fuel_now2, -1);
    // Times are days with a fraction, so 08:00 is 8/24 added to the date.
    EXPECT_DOUBLE_EQ(a.fuel_time, EncodeDate(2024, 5, 10) + 8.0 / 24);
    EXPECT_EQ(a.last.message, 255);
    EXPECT_EQ(a.last.id_obj, 263);
    EXPECT_EQ(a.last.contr, QStringLiteral("Склад"));
    EXPECT_TRUE(a.last.contrFlag);
    EXPECT_EQ(a.last.date, EncodeDate(2024, 5, 9));
    EXPECT_DOUBLE_EQ(a.last.time, 23.0 / 24);
    EXPECT_EQ(a.last.speed, 61);
    EXPECT_EQ(a.last.satellite, 8);
    EXPECT_EQ(a.last.angle, 90);
    EXPECT_EQ(a.last.system, 1);
    EXPECT_EQ(a.last.starter, 1);
    EXPECT_EQ(a.last.height, 140);

    // ... stored as a status text of 21 lines.
    const QByteArray status = getBlob(row, "status");
    // The computed state is written back at once, so the next load can read it instead of going
    // through the messages.
    EXPECT_EQ(status, writeStatusBlob(a));
    EXPECT_EQ(status.count("\r\n"), 21);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    // One progress line per object, replaced in place, then the end line.
    EXPECT_EQ(allLines, (QStringList{restr(724) + QStringLiteral("1/1"), restr(726)}));
}

TEST_F(ObjectsLoaderTest, StatusTextOfEighteenLinesLoadsWithZeroTail)
{
    const qint64 row = addObject(40);
    all_obj state;
    state.obj.id_obj = 40;
    state.fuel_now1 = 11;
    state.last.message = 255;
    state.last.lat = 50.5;
    // This value, the angle and the system number are set to non-zero so that the zeros expected
    // after the load can only come from the missing lines.
    state.event_state = 1;
    state.last.angle = 45;
    state.last.system = 3;
    // Splitting at the line feed leaves the carriage return on each part, so adding the line feed
    // back restores the original line ends.
    QList<QByteArray> parts = writeStatusBlob(state).split('\n');
    QByteArray eighteen;
    for (int i = 0; i < 18; ++i)
        eighteen += parts[i] + '\n';
    setBlob(row, "status", eighteen);
    addMessage(40, "2024-05-10", "11:00:00", 255, 10);  // would win if the state were recomputed
    ASSERT_TRUE(loader(everyObject)->refresh_all_objects());
    const all_obj& a = objects.allObjects[0];
    EXPECT_EQ(a.fuel_now1, 11);
    // 50.5 comes from the stored text; the message in the table would have given 55.5.
    EXPECT_EQ(a.last.lat, 50.5);
    EXPECT_EQ(a.event_state, 0);
    EXPECT_EQ(a.last.angle, 0);
    EXPECT_EQ(a.last.system, 0);
    EXPECT_EQ(getBlob(row, "status"), eighteen);  // not rewritten
}

// A status text that cannot be read is treated like a missing one: the state comes from the
// messages and replaces the text.
TEST_F(ObjectsLoaderTest, UnreadableStatusIsRecomputedAndStored)
{
    const qint64 row = addObject(41);
    setBlob(row, "status", QByteArray("garbage\r\n"));
    addMessage(41, "2024-05-10", "11:00:00", 255, 33);
    ASSERT_TRUE(loader(everyObject)->refresh_all_objects());
    EXPECT_EQ(objects.allObjects[0].last.speed, 33);
    EXPECT_EQ(getBlob(row, "status"), writeStatusBlob(objects.allObjects[0]));
}

// The limit is 24 hours back from the fixed noon of 10 May, and this reading misses it by a
// minute. Both tanks then stay at -1 and the fuel time at 0.
TEST_F(ObjectsLoaderTest, FuelOlderThanADayIsNotTaken)
{
    addObject(50);
    addMessage(50, "2024-05-09", "11:59:00", 4, 2048);  // 24 h 1 min before now
    ASSERT_TRUE(loader(everyObject)->refresh_all_objects());
    const all_obj& a = objects.allObjects[0];
    EXPECT_EQ(a.fuel_now1, -1);
    EXPECT_EQ(a.fuel_now2, -1);
    EXPECT_EQ(a.fuel_time, 0);
    EXPECT_EQ(a.last.message, 0);  // no position either
}

TEST_F(ObjectsLoaderTest, BothTanksMessageSplitsTheSpeed)
{
    const qint64 row = addObject(60);
    // Range and capacity are both 1000, so a reading equals the litres. Tank 1 has its limits in
    // columns, tank 2 in the options text.
    execOk(db(), QStringLiteral("UPDATE gps_objects SET minfuel=0, maxfuel=1000, capacity=1000 WHERE id_obj=60"));
    ObjectOptions options;
    options.minFuel2 = 0;
    options.maxFuel2 = 1000;
    options.capacity2 = 1000;
    options.twoTanks = true;
    setBlob(row, "options", writeObjectOptions(options));
    // The speed packs two readings: 200 * 65536 + 100 has 100 in the low 16 bits for tank 1 and
    // 200 above them for tank 2. Bit 5 of satellite, 0x20, says that the second one is there.
    addMessage(60, "2024-05-10", "09:00:00", 6, 200 * 65536 + 100, 0x20 | 0x07);
    ASSERT_TRUE(loader(everyObject)->refresh_all_objects());
    EXPECT_EQ(objects.allObjects[0].fuel_now1, 100);
    EXPECT_EQ(objects.allObjects[0].fuel_now2, 200);

    // Without bit 5 tank 2 stays unknown.
    execOk(db(), QStringLiteral("UPDATE gps_coords SET satellite=7"));
    // Without clearing the stored state the next load would read it back and not look at the
    // changed message.
    execOk(db(), QStringLiteral("UPDATE gps_objects SET status=NULL"));
    ASSERT_TRUE(loader(everyObject)->refresh_all_objects());
    EXPECT_EQ(objects.allObjects[0].fuel_now1, 100);
    EXPECT_EQ(objects.allObjects[0].fuel_now2, -1);
}

TEST_F(ObjectsLoaderTest, PerObjectTablesAreReadInSourceSix)
{
    addObject(70);
    execOk(db(), perObjectTableStatement(70));
    // The newest position is neither the first nor the last row inserted, so taking a row by its
    // place in the table would give a wrong speed.
    execOk(db(), QStringLiteral("INSERT INTO sgps_coords70 (id_obj, mtime, lat, lon, speed, message, contr, angle) "
                                "VALUES (70, '2024-05-10 06:00:00', 1, 2, 44, 255, '-', 180), "
                                "(70, '2024-05-10 07:30:00', 3, 4, 55, 255, 'Депо', 10), "
                                "(70, '2024-05-10 07:00:00', 0, 0, 1500, 4, 'NOP', 0)"));
    addObject(71);  // no table of its own: no position, no failure
    ASSERT_TRUE(loader(everyObject, DataSource::Service5)->refresh_all_objects());
    const all_obj& a = objects.allObjects[0];
    EXPECT_EQ(a.last.speed, 55);
    EXPECT_EQ(a.last.date, EncodeDate(2024, 5, 10));
    EXPECT_DOUBLE_EQ(a.last.time, 7.5 / 24);
    EXPECT_EQ(a.last.angle, 10);
    // 1500 / 4096 * 40 is about 14.65, which rounds to 15.
    EXPECT_EQ(a.fuel_now1, Round(1500.0 / 4096 * 40));
    EXPECT_EQ(objects.allObjects[1].last.message, 0);
    EXPECT_EQ(objects.allObjects[1].fuel_now1, -1);
}

TEST_F(ObjectsLoaderTest, RestrictedUserSeesAndWritesOnlyTheirOwnRows)
{
    const qint64 a = addObject(1);
    const qint64 b = addObject(2);
    const qint64 c = addObject(3);
    // Not a readable status, so a load that touched this row would replace it with a computed one.
    setBlob(a, "status", QByteArray("untouched"));
    // Object 3 is the third row of the table but the first and only element of the array, which
    // makes a mix-up of index and row visible.
    FixedObjectRights onlyThree({3});
    auto l = loader(onlyThree);
    ASSERT_TRUE(l->refresh_all_objects());
    ASSERT_EQ(objects.size(), 1);
    EXPECT_EQ(objects.allObjects[0].obj.id_obj, 3);
    // The only element is stored into object 3's row, not into the table's first row.
    objects.allObjects[0].fuel_now1 = 12;
    ASSERT_TRUE(l->save_stat_obj(0));
    EXPECT_EQ(getBlob(a, "status"), QByteArray("untouched"));
    EXPECT_EQ(getBlob(b, "status"), QByteArray());  // not loaded: never written
    EXPECT_EQ(getBlob(c, "status"), writeStatusBlob(objects.allObjects[0]));
    // The argument is an index into the array, and with one element loaded index 1 is outside it.
    EXPECT_FALSE(l->save_stat_obj(1));
}

TEST_F(ObjectsLoaderTest, UserWithoutObjectsGetsAnEmptyArray)
{
    addObject(1);
    // Leaves three stale elements in the array, which the load has to clear.
    objects.allObjects.resize(3);
    // An explicit empty list means no objects at all, unlike the default rights, which allow every
    // object.
    FixedObjectRights none(QVector<qint32>{});
    ASSERT_TRUE(loader(none)->refresh_all_objects());
    EXPECT_EQ(objects.size(), 0);
    EXPECT_EQ(objects.ind_from_id_obj(1), -1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(ObjectsLoaderTest, OneBadOptionsTextDoesNotStopTheLoad)
{
    const qint64 bad = addObject(10);
    const qint64 good = addObject(11);
    // The first line promises two calibration points, but the second value of the first point is
    // no number.
    const QByteArray broken("2\r\n100\r\nfive\r\n");
    setBlob(bad, "options", broken);
    ObjectOptions o;
    o.calibration1 = {{1, 2}};
    o.icon = 4;
    setBlob(good, "options", writeObjectOptions(o));
    ASSERT_TRUE(loader(everyObject)->refresh_all_objects());
    ASSERT_EQ(objects.size(), 2);
    // The object is still loaded, with defaults in place of the options.
    EXPECT_TRUE(objects.allObjects[0].obj.calibration1.isEmpty());
    EXPECT_EQ(objects.allObjects[0].obj.idle_fuel, 1.0);
    EXPECT_EQ(objects.allObjects[1].obj.icon, 4);
    ASSERT_EQ(errors.size(), 1);
    // The message names the object concerned, so that the bad row can be found.
    EXPECT_TRUE(errors[0].contains(QLatin1String("10"))) << errors[0].toStdString();
    // The broken text stays in the database as it was and is not overwritten with defaults.
    EXPECT_EQ(getBlob(bad, "options"), broken);
}

TEST_F(ObjectsLoaderTest, OldLayoutRewritesEveryOptionsTextButTheBrokenOne)
{
    // Put in group 2, while the other two are in group 1, so the rewritten texts have to differ in
    // their group number.
    const qint64 old = addObject(20, QString(), 2);
    const qint64 plain = addObject(21);
    const qint64 broken = addObject(22);
    // Items 1 to 9 only.
    const QByteArray oldText("1\r\n10\r\n20\r\nA\r\nB\r\nC\r\n 3.00000000000000E+0000\r\n6\r\n2\r\n"
                             "0\r\n4096\r\n40\r\n5\r\n0\r\nTrue\r\n12345\r\n1\r\n");
    setBlob(old, "options", oldText);
    setBlob(broken, "options", QByteArray("x\r\n"));
    ASSERT_TRUE(loader(everyObject)->refresh_all_objects());
    // Finding a text of the old layout is noted on the objects and leads to a rewrite of every
    // readable text after the load, not just the old ones.
    EXPECT_TRUE(objects.optionsOldLayout);
    const obj& o = objects.allObjects[0].obj;
    EXPECT_EQ(o.calibration1, (QVector<CalibrationPoint>{{10, 20}}));
    EXPECT_EQ(o.input_names[1], QStringLiteral("B"));
    EXPECT_EQ(o.idle_fuel, 3.0);
    EXPECT_EQ(o.filter_preset, 1);

    // Both readable objects now hold the whole current layout.
    ObjectOptions expected;
    expected.calibration1 = {{10, 20}};
    expected.inputNames = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    expected.idleFuel = 3.0;
    expected.fuelJump1 = 6;
    expected.icon = 2;
    expected.twoTanks = true;
    expected.filterPreset = 1;
    // The group number, the list of groups and the object's number are not in the old text; the
    // rewrite takes them from the loaded data.
    expected.groupId = 2;
    expected.groups = {{1, QStringLiteral("Основная")}, {2, QStringLiteral("Север")}};
    expected.idObj = 20;
    EXPECT_EQ(getBlob(old, "options"), writeObjectOptions(expected));
    // This object had no options text at all and still gets a whole one, made of defaults and its
    // own group and number.
    ObjectOptions plainExpected;
    plainExpected.groupId = 1;
    plainExpected.groups = expected.groups;
    plainExpected.idObj = 21;
    EXPECT_EQ(getBlob(plain, "options"), writeObjectOptions(plainExpected));
    EXPECT_EQ(getBlob(broken, "options"), QByteArray("x\r\n"));
    // One rewrite progress line per object.
    EXPECT_EQ(allLines.size(), 7);  // three loads, three rewrites, the end line
    // Indexes 0 to 2 are the three load lines, so index 3 is the first line of the rewrite.
    EXPECT_EQ(allLines[3], restr(725) + QStringLiteral("1/3"));
    EXPECT_EQ(allLines.last(), restr(726));

    // The next load finds the current layout.
    ASSERT_TRUE(loader(everyObject)->refresh_all_objects());
    EXPECT_FALSE(objects.optionsOldLayout);
}

TEST_F(ObjectsLoaderTest, ColumnsBlobsAndGroupsLoad)
{
    const qint64 row = addObject(30, QStringLiteral("Камаз"), 9);  // no such group
    // The values differ from the defaults, so each check shows that its column was read. prtm2 is
    // left unset and is expected as 0.
    execOk(db(), QStringLiteral(
        "UPDATE gps_objects SET charge_fuel=10.5, description='<B>x</B>', minfuel=100, maxfuel=3000, capacity=60, "
        "maxspeed=90, imei='0123456789ABCDEF', imeis='12345', type=1, pass='pw', active='0', "
        "prtm1='2024-01-02 06:00:00', prkm1=100.5, prkm2=2000.25 WHERE id_obj=30"));
    // Drivers are stored as Windows-1251 text, one per line, and the digit in braces is the flag:
    // {0} loads as false, {1} as true.
    setBlob(row, "drivers", toCp1251(QStringLiteral("Иванов{0}\r\nПетров{1}\r\n")));
    hrd h = defaultHard(30);
    h.gpr.host = QStringLiteral("h.example");
    setBlob(row, "hard", create_hard_file(h));
    // Made for another number, so that the two hardware blobs differ and a swap between them would
    // be seen.
    hrd h2 = defaultHard(31);
    setBlob(row, "hard2", create_hard_file(h2));
    ASSERT_TRUE(loader(everyObject)->refresh_all_objects());
    const obj& o = objects.allObjects[0].obj;
    // Group 9 has no row, which gives an empty name and does not keep the object from loading.
    EXPECT_EQ(o.group_name, QString());
    EXPECT_EQ(o.charge_fuel, 10.5);
    EXPECT_EQ(o.description, QStringLiteral("<B>x</B>"));
    EXPECT_EQ(o.minfuel1, 100);
    EXPECT_EQ(o.maxfuel1, 3000);
    EXPECT_EQ(o.capacity1, 60);
    EXPECT_EQ(o.maxspeed, 90);
    EXPECT_EQ(o.imei, QStringLiteral("0123456789ABCDEF"));
    EXPECT_EQ(o.imeis, QStringLiteral("12345"));
    EXPECT_EQ(o.type, 1);
    EXPECT_EQ(o.pass, QStringLiteral("pw"));
    EXPECT_FALSE(o.active);
    // Six in the morning is a quarter of a day.
    EXPECT_DOUBLE_EQ(o.prtm1, EncodeDate(2024, 1, 2) + 0.25);
    EXPECT_EQ(o.prtm2, 0);
    EXPECT_EQ(o.prkm1, 100.5);
    EXPECT_EQ(o.prkm2, 2000.25);
    EXPECT_EQ(o.drivers, (QVector<driv>{{QStringLiteral("Иванов"), false}, {QStringLiteral("Петров"), true}}));
    EXPECT_EQ(o.hard, h);
    EXPECT_EQ(o.hard2, h2);
    EXPECT_EQ(getBlob(row, "hard"), create_hard_file(h));  // kept as stored
}

TEST_F(ObjectsLoaderTest, SaveAllObjectsWritesEachElementIntoItsOwnRow)
{
    const qint64 a = addObject(1);
    const qint64 b = addObject(2);
    auto l = loader(everyObject);
    ASSERT_TRUE(l->refresh_all_objects());
    // Different values for the two elements, so a state written into the wrong row would be seen.
    objects.allObjects[0].fuel_now1 = 5;
    objects.allObjects[1].fuel_now1 = 6;
    // Drops the lines of the load, so that the comparison below sees the save alone.
    allLines.clear();
    ASSERT_TRUE(l->save_all_objects());
    all_obj back;
    ASSERT_TRUE(readStatusBlob(getBlob(a, "status"), back));
    EXPECT_EQ(back.fuel_now1, 5);
    ASSERT_TRUE(readStatusBlob(getBlob(b, "status"), back));
    EXPECT_EQ(back.fuel_now1, 6);
    EXPECT_EQ(allLines, (QStringList{restr(722) + QStringLiteral("1/2"), restr(722) + QStringLiteral("2/2"),
                                     restr(723)}));

    // A row deleted meanwhile is reported, the others are still written.
    execOk(db(), QStringLiteral("DELETE FROM gps_objects WHERE id_obj=1"));
    // Changed again after the other row is gone, so that the value read back proves a new write
    // and not the earlier one.
    objects.allObjects[1].fuel_now1 = 8;
    EXPECT_FALSE(l->save_all_objects());
    ASSERT_TRUE(readStatusBlob(getBlob(b, "status"), back));
    EXPECT_EQ(back.fuel_now1, 8);
    EXPECT_FALSE(errors.isEmpty());
}

TEST_F(ObjectsLoaderTest, RefreshOneObjectByRowId)
{
    addObject(1);
    const qint64 b = addObject(2);
    auto l = loader(everyObject);
    ASSERT_TRUE(l->refresh_all_objects());
    // Both the name and the object's number change, while the row id stays; that is why a single
    // refresh goes by the row id.
    execOk(db(), QStringLiteral("UPDATE gps_objects SET name='новое', id_obj=9 WHERE id_obj=2"));
    ASSERT_TRUE(l->refresh_one_obj(1, b));
    EXPECT_EQ(objects.allObjects[1].obj.name, QStringLiteral("новое"));
    // The lookup by number follows the refresh: 9 now leads to index 1, and the old number 2 leads
    // nowhere.
    EXPECT_EQ(objects.ind_from_id_obj(9), 1);
    EXPECT_EQ(objects.ind_from_id_obj(2), -1);
    EXPECT_FALSE(l->refresh_one_obj(2, b));       // outside the array
    EXPECT_FALSE(l->refresh_one_obj(0, 999999));  // no such row
}

// A load asked for while one runs (from a message processed between two
// objects, through another loader of the same objects) does not run inside
// it: the running load runs once more at its end, however often it was
// asked, and so ends with the rows added meanwhile.
TEST_F(ObjectsLoaderTest, ALoadAskedForDuringALoadRunsOnceAfterItNotInsideIt)
{
    addObject(1);
    addObject(2);
    // Two loaders over the same objects array; the state of a running load has to be visible to
    // both for the second to hold back.
    auto outer = loader(everyObject);
    auto inner = loader(everyObject);
    int depth = 0;
    int deepest = 0;
    int pumps = 0;
    ObjectsLoaderHooks hooks;
    hooks.error = [this](const QString& e) { errors << e; };
    hooks.log = [this](const QString& line, bool) { allLines << line; };
    hooks.now = [] { return kNow; };
    // Called between objects of a load, and used by both loaders. A load running inside another
    // would call it from within itself and raise the depth to 2.
    hooks.processEvents = [&] {
        ++depth;
        deepest = std::max(deepest, depth);
        // True for one call only, since the count keeps growing; the repeated load does not add
        // object 3 again.
        if (++pumps == 2) {
            // A new device reaches the directory and three reloads are asked for.
            addObject(3);
            for (int i = 0; i < 3; ++i)
                EXPECT_FALSE(inner->refresh_all_objects());
        }
        --depth;
    };
    outer->setHooks(hooks);
    inner->setHooks(hooks);
    ASSERT_TRUE(outer->refresh_all_objects());
    EXPECT_EQ(deepest, 1) << "a load ran inside another";
    // One end line for the first run and one for the repeat, although three loads were asked for.
    EXPECT_EQ(allLines.count(restr(726)), 2) << "the asked-for loads become exactly one more";
    ASSERT_EQ(objects.size(), 3);
    EXPECT_EQ(objects.allObjects[2].obj.id_obj, 3);
    EXPECT_FALSE(objects.loading);
    // Later loads run as usual.
    ASSERT_TRUE(inner->refresh_all_objects());
    EXPECT_EQ(allLines.count(restr(726)), 3);
}

// One object read alone, as the full load reads it, without touching the
// array; Objects::insert then puts it at its place in id_obj order.
TEST_F(ObjectsLoaderTest, OneObjectIsReadAloneAndInsertedInIdOrder)
{
    addObject(10, QStringLiteral("десятый"), 2);
    addObject(30);
    ASSERT_TRUE(loader(everyObject)->refresh_all_objects());
    ASSERT_EQ(objects.size(), 2);
    // These rows are added after the full load, so the array does not have them yet.
    addObject(20, QStringLiteral("двадцатый"), 2);
    addObject(40);

    auto l = loader(everyObject);
    std::optional<all_obj> o = l->load_object(20);
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(objects.size(), 2) << "the array is not touched";
    EXPECT_EQ(o->obj.name, QStringLiteral("двадцатый"));
    EXPECT_EQ(o->obj.group_name, QStringLiteral("Север"));
    EXPECT_EQ(o->obj.gos_number, QStringLiteral("А20ВС"));
    // The last state carries the object's number even though the object has no messages.
    EXPECT_EQ(o->last.id_obj, 20);
    // Number 20 belongs between 10 and 30, so it goes in at index 1 and moves object 30 on to
    // index 2, where the lookup has to find it.
    EXPECT_EQ(objects.insert(std::move(*o)), 1);
    EXPECT_EQ(objects.ind_from_id_obj(20), 1);
    EXPECT_EQ(objects.ind_from_id_obj(30), 2);

    EXPECT_FALSE(l->load_object(99).has_value());  // no such row
    // Rights hold for reading one object as well: 40 exists in the table but is not in this user's
    // list.
    FixedObjectRights onlyTen({10});
    EXPECT_FALSE(loader(onlyTen)->load_object(40).has_value()) << "not the user's object";
    EXPECT_TRUE(loader(onlyTen)->load_object(10).has_value());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(ObjectsLoaderTest, IconAndFilterPresetChangeOnlyThroughTheirOwnItems)
{
    const qint64 row = addObject(80);
    auto l = loader(everyObject);
    ASSERT_TRUE(l->refresh_all_objects());
    obj& o = objects.allObjects[0].obj;
    // Set in memory only, so these values can survive a refresh only if the refresh keeps what the
    // record holds.
    o.icon = 7;
    o.filter_preset = 2;

    // A text of section 1 only (and an empty one) leaves both as the record holds them.
    setBlob(row, "options", QByteArray("1\r\n10\r\n20\r\n"));
    ASSERT_TRUE(l->refresh_one_obj(0, row));
    EXPECT_EQ(objects.allObjects[0].obj.icon, 7);
    EXPECT_EQ(objects.allObjects[0].obj.filter_preset, 2);
    // The one section present is applied, so keeping the other values does not mean that the text
    // was skipped.
    EXPECT_EQ(objects.allObjects[0].obj.calibration1, (QVector<CalibrationPoint>{{10, 20}}));
    setBlob(row, "options", QByteArray());
    ASSERT_TRUE(l->refresh_one_obj(0, row));
    EXPECT_EQ(objects.allObjects[0].obj.icon, 7);
    // An empty text clears the calibration points, in contrast to the icon, which stays.
    EXPECT_TRUE(objects.allObjects[0].obj.calibration1.isEmpty());

    // An icon line that does not convert gives 0; a whole text gives its values.
    setBlob(row, "options", QByteArray("0\r\na\r\nb\r\nc\r\n 1.00000000000000E+0000\r\n5\r\nx\r\n"));
    ASSERT_TRUE(l->refresh_one_obj(0, row));
    EXPECT_EQ(objects.allObjects[0].obj.icon, 0);
    // That text ends with the icon line, so the filter preset is still the one set in memory.
    EXPECT_EQ(objects.allObjects[0].obj.filter_preset, 2);
    ObjectOptions full;
    full.icon = 11;
    full.filterPreset = 1;
    // A text of the whole layout has both items, so both values are now replaced.
    setBlob(row, "options", writeObjectOptions(full));
    ASSERT_TRUE(l->refresh_one_obj(0, row));
    EXPECT_EQ(objects.allObjects[0].obj.icon, 11);
    EXPECT_EQ(objects.allObjects[0].obj.filter_preset, 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

}  // namespace
}  // namespace corvane::test
