// The objects array: id lookup and the selected-object values.
#include "data/objects.h"
#include "data/blob_store.h"
#include "tests/data/data_test_support.h"
#include "tests/support/schema_fixture.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Checks how objects are found by id in the in-memory array, how one object's settings become the
// selected-object values, and how those values are saved back to a row. The first two parts work
// on arrays built here, with no database; only the save test needs one. The lookup tests build
// their arrays with this helper, which keeps the order of the ids given, so an id's place in the
// list is the position expected from the lookup. The copy and save tests both start from one
// sample object.
Objects withIds(std::initializer_list<qint32> ids)
{
    Objects o;
    for (qint32 id : ids) {
        all_obj a;
        a.obj.id_obj = id;
        o.allObjects.push_back(a);
    }
    return o;
}

// An id of 0 is looked up like any other: -1 in the empty array, but position 3 in {7, 3, 7, 0}.
// The 7 held at both 0 and 2 answers 0.
TEST(ObjectsState, IdLookupFindsTheFirstOfEqualIds)
{
    Objects empty;
    EXPECT_EQ(empty.ind_from_id_obj(0), -1);
    Objects o = withIds({7, 3, 7, 0});
    EXPECT_EQ(o.ind_from_id_obj(7), 0);
    EXPECT_EQ(o.ind_from_id_obj(3), 1);
    EXPECT_EQ(o.ind_from_id_obj(0), 3);
    EXPECT_EQ(o.ind_from_id_obj(5), -1);
}

TEST(ObjectsState, IdLookupFollowsChangesOfTheArray)
{
    Objects o = withIds({1, 2});
    EXPECT_EQ(o.ind_from_id_obj(2), 1);
    o.allObjects.erase(o.allObjects.begin());  // resized
    EXPECT_EQ(o.ind_from_id_obj(2), 0);
    EXPECT_EQ(o.ind_from_id_obj(1), -1);
    o.allObjects = withIds({5, 6}).allObjects;  // replaced
    EXPECT_EQ(o.ind_from_id_obj(6), 1);
    // Neither the array's size nor its storage changes here, unlike the erase and the replacement
    // above, so reindex() is called before the new id is asked for.
    o.allObjects[1].obj.id_obj = 9;  // renumbered in place
    o.reindex();
    EXPECT_EQ(o.ind_from_id_obj(9), 1);
    EXPECT_EQ(o.ind_from_id_obj(6), -1);
    // A stale hit is noticed even without reindex().
    o.allObjects[0].obj.id_obj = 8;
    // The old id is asked first: position 0 answered to 5 until now and holds 8.
    EXPECT_EQ(o.ind_from_id_obj(5), -1);
    EXPECT_EQ(o.ind_from_id_obj(8), 0);
}

// The tank limits run from 1 to 8 without repeats, and the calibrations differ in length, so a
// value taken from the wrong tank shows up.
obj sampleObject()
{
    obj o;
    o.id_obj = 44;
    o.id_group = 2;
    o.charge_fuel = 12.5;
    o.minfuel1 = 1;
    o.maxfuel1 = 2;
    o.capacity1 = 3;
    o.level_tolerance1 = 4;
    o.minfuel2 = 5;
    o.maxfuel2 = 6;
    o.capacity2 = 7;
    o.level_tolerance2 = 8;
    o.calibration1 = {{1, 1}};
    o.calibration2 = {{2, 2}, {3, 3}};
    o.input_names = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    o.idle_fuel = 1.5;
    o.icon = 17;
    o.two_tanks = true;
    o.imei = QStringLiteral("imei");
    o.pass = QStringLiteral("pass");
    o.filter_preset = 2;
    o.rec_counter = 99;
    o.drt_coef = 0.5;
    o.prtm1 = 1;
    o.prkm1 = 2;
    o.prtm2 = 3;
    o.prkm2 = 4;
    o.sms.login = QStringLiteral("l");
    o.fed_enabled = true;
    o.fed_address = QStringLiteral("h:1");
    o.fed_protocol = 3;
    o.nosat_alarm = true;
    o.nosat_seconds = 60;
    return o;
}

TEST(ObjectsState, RefreshFLevelCopiesTheObject)
{
    Objects objects;
    all_obj a;
    a.obj = sampleObject();
    objects.allObjects.push_back(a);
    ASSERT_TRUE(refresh_f_level(objects, 0));
    const SelectedObject& s = objects.sel;
    EXPECT_EQ(s.selChargeFuel, 12.5);
    EXPECT_EQ(s.selMaxFuel1, 2);
    // Comes from level_tolerance2, despite the different name.
    EXPECT_EQ(s.selFuelJump2, 8);
    EXPECT_EQ(s.selCalib2.size(), 2);
    EXPECT_EQ(s.selInputNames[2], QStringLiteral("c"));
    EXPECT_EQ(s.selIcon, 17);
    EXPECT_EQ(s.selObjFilterPreset, 2);
    EXPECT_EQ(s.selGroupId, 2);
    EXPECT_EQ(s.selRecordCounter, 99);
    EXPECT_EQ(s.selFuelCoef, 0.5);
    EXPECT_EQ(s.selPrkm2, 4);
    EXPECT_EQ(s.selSms.login, QStringLiteral("l"));
    EXPECT_EQ(s.selServerType, 3);
    EXPECT_EQ(s.selNoSatSeconds, 60);
    // A position outside the array changes nothing.
    objects.sel.selIcon = 1;
    // With one object only position 0 is valid. The icon was set to 1, so a copy made despite the
    // refusal would bring back 17.
    EXPECT_FALSE(refresh_f_level(objects, 1));
    EXPECT_FALSE(refresh_f_level(objects, -1));
    EXPECT_EQ(objects.sel.selIcon, 1);
}

class SaveFLevelTest : public SchemaDatabaseTest {};

TEST_F(SaveFLevelTest, WritesTheOptionsTextOfTheRowWithItsNumberAndTheGroups)
{
    execOk(db(), QStringLiteral("INSERT INTO sgroups_objects (id, name) VALUES (2, 'Группа \"2\"'), (1, 'Первая')"));
    // Row ids and object numbers differ on purpose: the save is addressed by row 11, while the
    // text must carry 301, not the sample's 44.
    execOk(db(), QStringLiteral("INSERT INTO gps_objects (id, id_obj) VALUES (10, 300), (11, 301)"));
    const SelectedObject sel = selectedFrom(sampleObject());
    QSqlDatabase connection = db();
    QString why;
    ASSERT_TRUE(save_f_level(connection, 11, sel, &why)) << why.toStdString();
    const QVector<GroupRow> groups = {{1, QStringLiteral("Первая")}, {2, QStringLiteral("Группа \"2\"")}};
    QByteArray stored;
    ASSERT_TRUE(LoadFromBlob(connection, BlobRow{QStringLiteral("gps_objects"), QStringLiteral("id"), 11},
                             QStringLiteral("options"), &stored));
    EXPECT_EQ(stored, writeObjectOptions(optionsFrom(sel, 301, groups)));
    // The neighbouring row must stay untouched.
    EXPECT_EQ(scalar(db(), QStringLiteral("SELECT options IS NULL FROM gps_objects WHERE id=10")), 1);

    // There is no row 12, and a save that finds no row must fail with a reason.
    EXPECT_FALSE(save_f_level(connection, 12, sel, &why));
    EXPECT_FALSE(why.isEmpty());
}

}  // namespace
}  // namespace corvane::test
