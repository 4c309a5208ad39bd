// decode_sql: archived lines of every layout made readable.
#include "monitor/archive_line_text.h"

#include "intake/message_texts.h"
#include "shell/durations.h"
#include "shell/language.h"

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Builds archived INSERT lines, runs them through decode_sql and compares the readable text.
// Expected strings are put together from restr, SecToLen and decode_mess, so the tests pin the
// order and choice of the parts and not their wording. The ArchiveTextContext passed along sets
// the time shift, the speed unit and whether other messages show the online state. Values given to
// this template must follow its 21 columns in order.
const QString kShared =
    "INSERT INTO gps_coords (id, id_obj, datetime, date, time, lat, lon, height, speed, message, satellite, "
    "contr, lcontr, system, angle, starter, online, kvit, timek, namek, sim) VALUES (%1);";

QString shared(const QString& values)
{
    return kShared.arg(values);
}

TEST(DecodeSql, PositionsInKnotsAndKmh)
{
    const QString line = shared("9, 5, '2026-01-08 10:00:00', '2026-01-08', '10:00:00', 55.5, 37.5, 150, 10, "
                                "255, 7, 'Тверь', 1.5, 0, 90, 0, 1, 0, NULL, NULL, 0");
    ArchiveTextContext ctx;
    ctx.tzOffset = -0.125;  // local = stored + 3 h
    const QString head = "5: 08-01-2026 13:00:00";
    EXPECT_EQ(decode_sql(line, ctx), head + ", Тверь, " + restr(1196) + "150" + restr(1197) + ", " + restr(1198)
                                         + "10 " + restr(1199) + ", " + restr(1201) + "7, " + restr(1202)
                                         + restr(1203) + " (Online)");
    // 10 knots are 18.52 km/h, shown rounded as 19.
    ctx.speedInKmh = true;
    EXPECT_TRUE(decode_sql(line, ctx).contains(restr(1198) + "19 " + restr(1200))) << decode_sql(line, ctx).toStdString();

    // No control point and no satellites: the coordinates; ignition off, offline.
    const QString bare = shared("9, 5, NULL, '2026-01-08', '10:00:00', 55.5, 37.5, 0, 0, 255, 0, 'NOP', 0, 0, 0, "
                                "1, 0, 0, NULL, NULL, 0");
    // In this row starter is 1 and online is 0, the reverse of the first row, so the ends of the
    // two texts differ.
    const QString text = decode_sql(bare, ArchiveTextContext{});
    EXPECT_FALSE(text.contains(restr(1201)));
    EXPECT_TRUE(text.contains("N55")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(restr(1202) + restr(1204) + " (Offline)")) << text.toStdString();
}

TEST(DecodeSql, StopsAndParkingsWithTheirDuration)
{
    const double duration = 0.5 + 1.0 / 24;  // 13 h
    for (int code : {253, 254}) {
        // For these two codes lcontr holds the length of the stay in days. It is printed with 17
        // significant digits, enough to restore the same double, so that 10:00 plus 13 hours gives
        // 23:00:00. The datetime column is NULL, so the start has to come from the date and time
        // columns.
        const QString line = shared(QStringLiteral("9, 5, NULL, '2026-01-08', '10:00:00', 55.5, 37.5, 0, 0, %1, 0, "
                                                   "'-', %2, 0, 0, 0, 1, 0, NULL, NULL, 0")
                                        .arg(code)
                                        .arg(duration, 0, 'g', 17));
        EXPECT_EQ(decode_sql(line, ArchiveTextContext{}),
                  restr(code == 254 ? 1205 : 1206) + "5: 08-01-2026 10:00:00 - 08-01-2026 23:00:00" + restr(1207)
                      + SecToLen(duration));
    }
}

TEST(DecodeSql, OtherCodesAndPerObjectLines)
{
    // A per-object line: mtime, and its own column order.
    const QString line =
        "INSERT INTO sgps_coords5 (id, id_obj, mtime, lat, lon, height, speed, message, satellite, contr, lcontr, "
        "system, angle, starter, online) VALUES (3, 5, '2026-01-08 10:00:00', 0, 0, 2, 1, 7, 0, 'NOP', 0, 0, 0, 0, 1);";
    // Only the fields that are nonzero in the line, plus the object, are set. Message is the
    // eighth column here and the tenth in the shared layout, so reading by the wrong order would
    // give another text.
    MessPoint p;
    p.idObj = 5;
    p.height = 2;
    p.speed = 1;
    p.message = 7;
    ArchiveTextContext ctx;
    EXPECT_EQ(decode_sql(line, ctx), "5: 08-01-2026 10:00:00, " + decode_mess(p, nullptr));
    // A position shows its online state even with a default context; other messages do so only
    // with this switch.
    ctx.infoOnlineStatus = true;
    EXPECT_EQ(decode_sql(line, ctx), "5: 08-01-2026 10:00:00, " + decode_mess(p, nullptr) + " (Online)");
}

TEST(DecodeSql, ALineWithoutValuesIsEmpty)
{
    EXPECT_EQ(decode_sql("-- a comment", ArchiveTextContext{}), "");
    EXPECT_EQ(decode_sql("", ArchiveTextContext{}), "");
    // The quoted value is never closed, as in a line cut off while being written.
    EXPECT_EQ(decode_sql("INSERT INTO gps_coords (id) VALUES ('cut", ArchiveTextContext{}), "");
}

}  // namespace
}  // namespace corvane
