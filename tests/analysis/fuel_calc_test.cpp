// Litres from raw level-sensor values.
#include "analysis/fuel_level.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// An object with only its first tank set. Without a table the litres follow a straight line
// between the two limits; `mn` may be above `mx` for a sensor that falls as the tank fills.
Objects oneObject(qint32 id, qint32 mn, qint32 mx, qint32 cap, QVector<CalibrationPoint> table = {})
{
    Objects objects;
    all_obj a;
    a.obj.id_obj = id;
    a.obj.minfuel1 = mn;
    a.obj.maxfuel1 = mx;
    a.obj.capacity1 = cap;
    a.obj.calibration1 = table;
    objects.allObjects.push_back(a);
    return objects;
}

struct Case {
    qint64 raw;
    qint32 litres;
};

void expectLitres(const Objects& objects, std::initializer_list<Case> cases, const char* what)
{
    // Each message carries `what` and the raw value, since all the cases share this one line.
    for (const Case& c : cases)
        EXPECT_EQ(calc_fuel(objects, c.raw, objects.allObjects[0].obj.id_obj), c.litres) << what << ", raw " << c.raw;
}

TEST(FuelCalc, LinearBetweenEmptyAndFull)
{
    // 2048 of 4096 is half of 40 litres. Values outside the limits are held at the nearer end: -5
    // gives 0 and 5000 gives 40.
    expectLitres(oneObject(1, 0, 4096, 40), {{2048, 20}, {5000, 40}, {-5, 0}, {0, 0}, {4096, 40}, {1024, 10}},
                 "rising sensor");
    // Halves go to the even neighbour: 1/8 of 100 litres is 12.5.
    expectLitres(oneObject(1, 0, 800, 100), {{100, 12}, {300, 38}}, "banker's rounding");
}

TEST(FuelCalc, ReversedLimitsReadAFallingSensor)
{
    // Here 4096 is empty and 0 is full: raw 1024 is 3072 of 4096 steps from empty, so 30 litres.
    // Clamping turns round as well: -100 is full and 9000 is empty.
    expectLitres(oneObject(1, 4096, 0, 40), {{0, 40}, {4096, 0}, {1024, 30}, {-100, 40}, {9000, 0}},
                 "falling sensor");
}

TEST(FuelCalc, EqualLimitsGiveZero)
{
    // A range of zero width would mean dividing by zero, so the answer is 0 for any raw value.
    expectLitres(oneObject(1, 500, 500, 40), {{0, 0}, {500, 0}, {900, 0}}, "no table");
    // The table alone could give litres here, for example 20 at raw 500, but equal limits take
    // precedence over it.
    expectLitres(oneObject(1, 500, 500, 40, {{100, 10}, {900, 30}}), {{0, 0}, {500, 0}, {900, 0}}, "with a table");
}

TEST(FuelCalc, CalibrationTableInterpolatesAndClamps)
{
    // The limits join the table as end points (0, 0) and (4096, 40). Raw 3500 therefore lies
    // between (3000, 35) and (4096, 40): 35 + 5 * 500 / 1096 is 37.28, so 37.
    const Objects objects = oneObject(1, 0, 4096, 40, {{1000, 10}, {2000, 25}, {3000, 35}});
    expectLitres(objects,
                 {
                     {1500, 18},   // 17.5 to the even 18
                     {3500, 37},
                     {0, 0},       // below every point: the lowest, (min, 0)
                     {1000, 10},   // on a point: that point's litres
                     {2000, 25},
                     {5000, 40},   // above every point: the highest, (max, capacity)
                     {70000, 40},  // beyond 16 bits: clamped
                 },
                 "table");
    // The table need not be entered in order.
    expectLitres(oneObject(1, 0, 4096, 40, {{3000, 35}, {1000, 10}, {2000, 25}}), {{1500, 18}, {3500, 37}},
                 "unordered table");
}

TEST(FuelCalc, CalibrationTableOfAFallingSensor)
{
    // The end points are now (4096, 0) and (0, 40). Raw 3500 lies between 3000 and 4096: 10 * 596
    // / 1096 is 5.44, so 5.
    const Objects objects = oneObject(1, 4096, 0, 40, {{3000, 10}, {1000, 30}});
    expectLitres(objects, {{2000, 20}, {4096, 0}, {3500, 5}, {0, 40}}, "falling table");
}

TEST(FuelCalc, SecondTankAndUnknownObjects)
{
    Objects objects = oneObject(7, 0, 100, 10);
    objects.allObjects[0].obj.minfuel2 = 0;
    objects.allObjects[0].obj.maxfuel2 = 1000;
    objects.allObjects[0].obj.capacity2 = 50;
    // One point splits the second tank's line in two: 250 is halfway from (0, 0) to (500, 40),
    // giving 20, and 750 halfway from there to (1000, 50), giving 45.
    objects.allObjects[0].obj.calibration2 = {{500, 40}};
    EXPECT_EQ(calc_fuel(objects, 50, 7), 5);
    EXPECT_EQ(calc_fuel2(objects, 250, 7), 20);
    EXPECT_EQ(calc_fuel2(objects, 750, 7), 45);
    // An id that is not in the list gives 0 litres, as does an empty list.
    EXPECT_EQ(calc_fuel(objects, 50, 8), 0);
    EXPECT_EQ(calc_fuel2(Objects(), 50, 8), 0);
}

TEST(FuelCalc, ConvertingLeavesTheSelectedObjectAlone)
{
    Objects objects = oneObject(1, 0, 4096, 40, {{1000, 10}});
    all_obj second;
    second.obj.id_obj = 2;
    second.obj.maxfuel1 = 100;
    second.obj.capacity1 = 10;
    objects.allObjects.push_back(second);
    // Values that fit neither object, so a conversion that used the selection as its working space
    // would show in the comparison below.
    objects.sel.selCalib1 = {{5, 5}, {6, 6}};
    objects.sel.selCalib2 = {{7, 7}};
    objects.sel.selCapacity1 = 99;
    const SelectedObject before = objects.sel;
    EXPECT_EQ(calc_fuel(objects, 1000, 1), 10);
    // The second tank of object 1 was never set up, so it reads 0.
    EXPECT_EQ(calc_fuel2(objects, 1000, 1), 0);
    EXPECT_EQ(calc_fuel(objects, 50, 2), 5);
    EXPECT_EQ(objects.sel.selCalib1, before.selCalib1);
    EXPECT_EQ(objects.sel.selCalib2, before.selCalib2);
    EXPECT_EQ(objects.sel.selCapacity1, 99);
}

}  // namespace
}  // namespace corvane::test
