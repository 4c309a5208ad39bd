// The tracked objects as the decoders see them: lookups, fuel litres by the
// object's calibration, the selected object's input names, and the live
// state that a decoder writes landing in the object's own last state.
#include "app/intake_objects_adapter.h"
#include "data/objects.h"
#include "intake/intake_context.h"
#include "intake/packet_decoder.h"
#include "tests/support/tracker_peer.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

all_obj object(qint32 id, const QString& imei, int icon = 0, double coefficient = 1.0)
{
    all_obj o;
    o.obj.id_obj = id;
    o.obj.imei = imei;
    o.obj.icon = icon;
    o.obj.drt_coef = coefficient;
    o.obj.minfuel1 = 0;
    o.obj.maxfuel1 = 4096;
    o.obj.capacity1 = 40;
    o.last.contr = QStringLiteral("Склад");
    o.last.contrFlag = true;
    o.last.id = 77;
    o.fuel_now1 = -1;
    o.fuel_now2 = -1;
    return o;
}

class IntakeObjectsAdapterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        objects.allObjects = {object(5, QStringLiteral("111"), 12, 1.5), object(9, QString()),
                              object(5, QStringLiteral("111"))};
    }

    Objects objects;
};

TEST_F(IntakeObjectsAdapterTest, LooksObjectsUpByNumberAndByExactImei)
{
    IntakeObjectsAdapter a(objects);
    struct Case {
        const char* imei;
        int index;
    };
    // The last object with that IMEI; an empty IMEI names none, not the
    // object without one.
    for (const Case& c : {Case{"111", 2}, Case{"11", -1}, Case{"1111", -1}, Case{"", -1}})
        EXPECT_EQ(a.ind_from_imei(QString::fromLatin1(c.imei)), c.index) << c.imei;
    EXPECT_EQ(a.ind_from_id_obj(5), 0);
    EXPECT_EQ(a.ind_from_id_obj(9), 1);
    EXPECT_EQ(a.ind_from_id_obj(4), -1);
    EXPECT_EQ(a.idObjAt(1), 9);
    EXPECT_EQ(a.idObjAt(3), 0);
    EXPECT_EQ(a.carPictureSet(0), 12);
    EXPECT_EQ(a.fuelCoefficient(0), 1.5);
}

TEST_F(IntakeObjectsAdapterTest, LitresFollowTheObjectsCalibrationAndInputNamesTheSelectedObject)
{
    objects.allObjects[1].obj.calibration1 = {{1000, 60}, {2000, 80}};
    objects.allObjects[1].obj.calibration2 = {{100, 10}};
    objects.allObjects[1].obj.capacity2 = 50;
    objects.allObjects[1].obj.maxfuel2 = 200;
    objects.sel.selInputNames = {QStringLiteral("Дверь"), QStringLiteral("Кузов"), QStringLiteral("Насос")};
    IntakeObjectsAdapter a(objects);
    EXPECT_EQ(a.calc_fuel(1500, 9), 70);  // between the table's points
    EXPECT_EQ(a.calc_fuel(1500, 5), 15);  // no table: linear over 4096 for 40 l
    EXPECT_EQ(a.calc_fuel2(150, 9), 30);
    EXPECT_EQ(a.calc_fuel(1500, 4), 0);   // no such object
    EXPECT_EQ(a.selInputName(2), QStringLiteral("Насос"));
    EXPECT_EQ(a.selInputName(3), QString());
}

TEST_F(IntakeObjectsAdapterTest, ADecodedPositionLandsInTheObjectsLastState)
{
    IntakeObjectsAdapter a(objects);
    IntakeContext ctx;
    ctx.objects = &a;
    const double now = 45356.5;  // 2024-03-05 12:00
    ctx.now = [now] { return now; };
    const double t = now - 0.01;
    test::TrackerPacketFields fields;
    fields.device = 9;
    QByteArray packet = test::build_tracker_packet(fields, {test::position_record(t, 7)});
    PendingRows rows;
    DownloadState state;
    decode_packet(packet, rows, state, ctx);
    ASSERT_EQ(rows.size(), 1);

    // Written back by the next turn of the event loop.
    QCoreApplication::processEvents();
    const gpsPoint& last = objects.allObjects[1].last;
    EXPECT_EQ(last.message, 255);
    EXPECT_NEAR(last.date + last.time, t, 1e-6);
    EXPECT_GT(last.lat, 40.0);
    EXPECT_NEAR(last.lat, rows[0].lat.toDouble(), 1e-6);
    EXPECT_NEAR(last.lon, rows[0].lon.toDouble(), 1e-6);
    EXPECT_EQ(last.contr, QStringLiteral("NOP"));
    EXPECT_FALSE(last.contrFlag);
    EXPECT_EQ(last.online, 1);
    EXPECT_EQ(last.id, 77) << "the row id of the message is not the decoder's";
    // The other objects keep theirs.
    EXPECT_EQ(objects.allObjects[0].last.message, 0);
    EXPECT_EQ(objects.allObjects[2].last.message, 0);
}

TEST_F(IntakeObjectsAdapterTest, OnlyWhatTheDecoderChangedIsWrittenBack)
{
    IntakeObjectsAdapter a(objects);
    LiveObjectState& s = a.live(1);
    EXPECT_EQ(s.pos.contr, QStringLiteral("Склад"));
    EXPECT_EQ(s.fuelNow1, -1);
    s.fuelNow1 = 20;
    s.fuelNowTime = 45356.4;
    s.objectBusy = true;
    // Meanwhile another part of the program writes the position.
    objects.allObjects[1].last.lat = 55.5;
    a.flush();
    const all_obj& o = objects.allObjects[1];
    EXPECT_EQ(o.fuel_now1, 20);
    EXPECT_EQ(o.fuel_time, 45356.4);
    EXPECT_EQ(o.event_state, 1);
    EXPECT_EQ(o.last.lat, 55.5);

    // A second flush writes nothing again.
    objects.allObjects[1].fuel_now1 = 33;
    a.flush();
    EXPECT_EQ(objects.allObjects[1].fuel_now1, 33);
}

TEST_F(IntakeObjectsAdapterTest, AStateTakenBeforeAReloadReachesNoOtherObject)
{
    IntakeObjectsAdapter a(objects);
    a.live(1).pos.lat = 61.0;
    // The array is rebuilt with another object where object 9 was.
    objects.allObjects = {object(5, QString()), object(8, QString())};
    a.flush();
    EXPECT_EQ(objects.allObjects[1].last.lat, 0.0);

    // A reload of the same size: the pending state is dropped as well.
    a.live(1).pos.lat = 62.0;
    objects.allObjects[1] = object(8, QString());
    a.objectsReloaded();
    a.flush();
    QCoreApplication::processEvents();
    EXPECT_EQ(objects.allObjects[1].last.lat, 0.0);

    // After a reload that changed the size, the states follow the new array.
    objects.allObjects.push_back(object(11, QString()));
    a.live(2).pos.lat = 63.0;
    a.flush();
    EXPECT_EQ(objects.allObjects[2].last.lat, 63.0);
    EXPECT_EQ(a.live(7).pos.lat, 0.0) << "an index outside the array gets a spare state";
}

}  // namespace
}  // namespace corvane
