// Each object's newest position and fuel level, kept over several batches
// until they are taken.
#include <gtest/gtest.h>

#include "intake/stored_row_state.h"

namespace corvane {
namespace CORVANE_TU {

namespace {

pending_row row(const char* obj, const char* message, const char* time, const char* lat = "55")
{
    pending_row r;
    r.id_obj = QLatin1String(obj);
    r.message = QLatin1String(message);
    r.date = QStringLiteral("2026-01-07");
    r.time = QLatin1String(time);
    r.lat = QLatin1String(lat);
    return r;
}

QStringList described(const PendingRows& rows)
{
    QStringList out;
    for (const pending_row& r : rows)
        out << r.id_obj + QLatin1Char('/') + r.message + QLatin1Char('/') + r.time + QLatin1Char('/') + r.lat;
    return out;
}

}  // namespace

TEST(NewestRows, KeepsEachObjectsNewestPositionAndFuelOverBatchesUntilTaken)
{
    NewestRows newest;
    EXPECT_TRUE(newest.isEmpty());
    newest.add({row("1", "255", "10:00:10"), row("2", "255", "10:00:05"), row("1", "4", "10:00:03")});
    // An older position of object 1 changes nothing; a newer one of object
    // 2 takes its place; a row of another kind, or not a moment, is left out;
    // of two rows of one moment the later one stays.
    newest.add({row("1", "255", "10:00:08"), row("2", "255", "10:00:07"), row("3", "1", "10:00:09"),
                row("3", "255", "bad"), row("1", "6", "10:00:03", "56")});
    EXPECT_FALSE(newest.isEmpty());
    EXPECT_EQ(described(newest.take()),
              (QStringList{"1/255/10:00:10/55", "2/255/10:00:07/55", "1/6/10:00:03/56"}));
    EXPECT_TRUE(newest.isEmpty());
    EXPECT_TRUE(newest.take().isEmpty());
    // After a take, an older row than the one taken is kept again: the
    // objects themselves decide what is newer than what they hold.
    newest.add({row("1", "255", "09:00:00")});
    EXPECT_EQ(described(newest.take()), QStringList{"1/255/09:00:00/55"});
}

}  // namespace CORVANE_TU
}  // namespace corvane
