/*
 * Checks the helpers that copy groups of settings between the flat Settings and small records such
 * as gpsFilter and serviceTask. The tests store a record in a fresh Settings, let changedRows name
 * the catalogue rows whose text moved, and read the record back. changedRows can see a row only
 * when the new value differs from the default, so the records used here are chosen against the
 * defaults. The last tests cover a list of event names built through a lookup callback, and some
 * constants of the map.
 */
#include "shell/form_defaults.h"
#include "shell/settings_catalogue.h"
#include "shell/settings_values.h"

#include <QSet>
#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// The rows whose stored text differs between two settings.
QSet<int> changedRows(const Settings& a, const Settings& b)
{
    // Comparing texts lets one loop serve fields of every kind, and gives row numbers that can be
    // set against the catalogue.
    QSet<int> rows;
    for (const SettingEntry& e : settingsCatalogue()) {
        if (settingText(a, e) != settingText(b, e))
            rows.insert(e.row);
    }
    return rows;
}

// A filter whose every field differs from the defaults of the presets and
// of the active filter.
gpsFilter unusualFilter()
{
    // A field left at the preset's default would hide its row from changedRows, so a new member of
    // gpsFilter needs a differing value here too. The radius, for example, is 75 against the
    // preset's 50.
    gpsFilter f;
    f.dupStops = false;
    f.jumpSatThreshold = 3;
    f.minSatellites = 9;
    f.falseJumps = false;
    f.zeroSpeedRepeats = false;
    f.ignitionOffRepeats = false;
    f.satelliteFilters = false;
    f.zeroSpeedAnyIgnition = true;
    f.jumpsAnyIgnition = false;
    f.fuelGapFilter = false;
    f.radiusFilter = true;
    f.radiusMeters = 75;
    f.speedFilter = false;
    f.maxSpeed = 140;
    f.heightFilter = false;
    f.minHeight = -20;
    f.maxHeight = 3000;
    return f;
}

TEST(FormDefaults, EveryFilterPresetStartsTheSame)
{
    gpsFilter expected;
    expected.jumpSatThreshold = 7;
    expected.minSatellites = 5;
    expected.dupStops = expected.falseJumps = expected.zeroSpeedRepeats = true;
    expected.ignitionOffRepeats = expected.satelliteFilters = true;
    expected.zeroSpeedAnyIgnition = false;
    expected.jumpsAnyIgnition = expected.fuelGapFilter = true;
    expected.radiusFilter = false;
    expected.radiusMeters = 50;
    expected.speedFilter = true;
    expected.maxSpeed = 180;
    expected.heightFilter = true;
    expected.minHeight = 0;
    expected.maxHeight = 1000;
    const Settings s;
    for (int n = 1; n <= kFilterPresetCount; ++n)
        EXPECT_EQ(filterPreset(s, n), expected) << n;
    // With nothing stored the active filter equals an empty gpsFilter, unlike the presets above.
    EXPECT_EQ(storedActiveFilter(s), gpsFilter{});
}

TEST(FormDefaults, EachPresetWritesExactlyItsOwnRows)
{
    // Seventeen rows for each preset, one for each field of gpsFilter set above. They do not lie
    // together: preset 1 has 280 to 287, four scattered rows and 347 to 351.
    const QSet<int> presetRows[3] = {
        {280, 281, 282, 283, 284, 285, 286, 287, 304, 307, 310, 311, 347, 348, 349, 350, 351},
        {288, 289, 290, 291, 292, 293, 294, 295, 305, 308, 312, 313, 352, 353, 354, 355, 356},
        {296, 297, 298, 299, 300, 301, 302, 303, 306, 309, 314, 315, 357, 358, 359, 360, 361},
    };
    const gpsFilter f = unusualFilter();
    for (int n = 1; n <= kFilterPresetCount; ++n) {
        SCOPED_TRACE(n);
        const Settings before;
        Settings after;
        storeFilterPreset(after, n, f);
        // The sets must match both ways: a missing row means a field was not stored, an extra one
        // that the write reached some other setting.
        EXPECT_EQ(changedRows(before, after), presetRows[n - 1]);
        EXPECT_EQ(filterPreset(after, n), f);
        for (int other = 1; other <= kFilterPresetCount; ++other) {
            if (other != n) {
                EXPECT_EQ(filterPreset(after, other), filterPreset(before, other));
            }
        }
    }
}

TEST(FormDefaults, ActiveFilterKeepsOnlyItsStoredFields)
{
    gpsFilter f = unusualFilter();  // every field set: the active filter starts empty
    // The flags that unusualFilter leaves false would equal the empty default and change no row,
    // so they are turned on here.
    f.dupStops = f.falseJumps = f.zeroSpeedRepeats = f.ignitionOffRepeats = true;
    f.satelliteFilters = f.jumpsAnyIgnition = f.fuelGapFilter = true;
    f.speedFilter = f.heightFilter = true;
    const Settings before;
    Settings after;
    storeActiveFilter(after, f);
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(changedRows(before, after), (QSet<int>{81, 82, 90, 91, 107, 108, 136, 166}));
    gpsFilter stored = f;
    // Eight fields have a row of their own. The other nine come back as false or 0, so the radius
    // of 75 reads back as 0.
    stored.jumpsAnyIgnition = stored.fuelGapFilter = stored.radiusFilter = false;
    stored.speedFilter = stored.heightFilter = false;
    stored.radiusMeters = stored.maxSpeed = stored.minHeight = stored.maxHeight = 0;
    EXPECT_EQ(storedActiveFilter(after), stored);
}

TEST(FormDefaults, ServiceTasks)
{
    const QSet<int> taskRows[kServiceTaskCount] = {
        {266, 267, 268, 269}, {270, 271, 272, 273}, {274, 275, 276, 277},
        {316, 317, 318, 319}, {328, 329, 330, 331}};
    // Differs from the default task in its first four members, which matches the four rows listed
    // per task; the last member is 0 in both.
    const serviceTask changed{true, 45000.5, 4, 90, 0};
    for (int task = 1; task <= kServiceTaskCount; ++task) {
        SCOPED_TRACE(task);
        const Settings before;
        EXPECT_EQ(storedServiceTask(before, task), (serviceTask{false, 0.0, 1, 1440, 0}));
        Settings after;
        storeServiceTask(after, task, changed);
        EXPECT_EQ(changedRows(before, after), taskRows[task - 1]);
        EXPECT_EQ(storedServiceTask(after, task), changed);
    }
}

TEST(FormDefaults, HalvornEventNamesComeFromTheNamedTexts)
{
    QList<int> asked;
    const QList<HalvornEventName> names = halvornEventNames([&](int n) {
        asked << n;
        // The marker carries the number that was asked for, so a text of #49 shows which lookup
        // produced it.
        return QStringLiteral("#%1").arg(n);
    });
    ASSERT_EQ(names.size(), 69);
    QSet<int> codes;
    for (const HalvornEventName& e : names)
        codes.insert(e.code);
    // The set drops repeats, so 69 codes from 69 names means that no code occurs twice.
    EXPECT_EQ(codes.size(), 69);
    EXPECT_EQ(names.first().code, 5);
    EXPECT_EQ(names.first().text, QStringLiteral("#49"));
    EXPECT_EQ(names.last().code, 255);
    EXPECT_EQ(names.last().text, QStringLiteral("#116"));
    EXPECT_EQ(names[38].code, 92);
    EXPECT_EQ(names[38].text, QStringLiteral("4+2"));
    EXPECT_EQ(asked.size(), 68);  // every text but the fixed one, looked up once
}

TEST(FormDefaults, MapStartAndStyleCategories)
{
    // The two constants depend on each other: raising the start zoom by one doubles the scroll
    // range. A zoom of 5 would need 16.
    EXPECT_EQ(kStartScrollMax, 1 << (kStartZoom - 1));
    EXPECT_EQ(styleCategoryNames().size(), 10);
    EXPECT_EQ(styleCategoryNames().first(), QStringLiteral("Boundaries"));
    EXPECT_EQ(styleCategoryNames().last(), QStringLiteral("Sports"));
}

}  // namespace
}  // namespace corvane
