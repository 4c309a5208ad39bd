/*
 * Checks the table that describes the stored settings, and the conversion of a setting to and from
 * text. An entry supplies a row number, a name, a kind and a default text; settingText reads the
 * field it describes out of a Settings, and setSettingText parses a text into that field. The
 * tests go from the size and lookups of the table, through spot values, to the agreement of the
 * two sets of defaults and the texts that the kinds accept or refuse.
 */
#include "shell/settings_catalogue.h"
#include "shell/settings_values.h"

#include <QSet>
#include <gtest/gtest.h>

#include <map>

namespace corvane {
namespace CORVANE_TU {

TEST(SettingsCatalogue, HoldsRows1To364WithUniqueNames)
{
    const auto cat = settingsCatalogue();
    ASSERT_EQ(cat.size(), 364u);
    QSet<QString> names;
    for (std::size_t i = 0; i < cat.size(); ++i) {
        EXPECT_EQ(cat[i].row, int(i) + 1);
        names.insert(QString::fromLatin1(cat[i].name));
        // Both lookups must return the address of the element itself, not an equal copy, so cat
        // has to be a view of the same storage the lookups search.
        EXPECT_EQ(settingByName(QString::fromLatin1(cat[i].name)), &cat[i]);
        EXPECT_EQ(settingByRow(cat[i].row), &cat[i]);
    }
    EXPECT_EQ(names.size(), 364);
    // Rows count from 1, so 0 and 365 are the nearest numbers outside on either side. A lookup
    // there gives null, which callers have to check before using the entry.
    EXPECT_EQ(settingByRow(0), nullptr);
    EXPECT_EQ(settingByRow(365), nullptr);
    EXPECT_EQ(settingByName(u"dbHost"), nullptr);  // a connection value, not a row
}

TEST(SettingsCatalogue, CountsPerKind)
{
    // A kind without entries reads as 0 here and fails its count. The seven counts add up to the
    // 364 rows (166 + 92 + 52 + 36 + 14 + 3 + 1), so an entry whose kind changes upsets two of
    // them.
    std::map<SettingKind, int> counts;
    for (const SettingEntry& e : settingsCatalogue())
        ++counts[e.kind];
    EXPECT_EQ(counts[SettingKind::Bool], 166);
    EXPECT_EQ(counts[SettingKind::Int32], 92);
    EXPECT_EQ(counts[SettingKind::Text], 52);
    EXPECT_EQ(counts[SettingKind::Byte], 36);
    EXPECT_EQ(counts[SettingKind::Real], 14);
    EXPECT_EQ(counts[SettingKind::Int16], 3);
    EXPECT_EQ(counts[SettingKind::Int64], 1);
    EXPECT_EQ(settingByRow(83)->kind, SettingKind::Int64);
}

TEST(SettingsCatalogue, SpotRowsAndDefaults)
{
    const Settings s;
    struct Case {
        int row;
        const char* name;
        const char* text;
    } cases[] = {
        {52, "autoTrackPeriod", "30"},
        {160, "trackerTcpPort", "5051"},
        {233, "maxSelectMessages", "30000"},
        {1, "googleSatUrl", ""},
        {40, "savedCenterLon", "255"},
        {43, "minStopSeconds", "60"},
        {46, "halvornCommand", "C:\\Halvorn\\Halvorn.exe /mapservice"},
        {83, "lastMessageId", "0"},
        {98, "spareRow98", "2"},
        {116, "shift1Start", "0.3750041551"},
        {124, "shiftCtrlPoint1", "-1"},
        {155, "defaultObject", "-1"},
        {158, "extendedPositions", "True"},
        {197, "settlementRadiusKm", "10"},
        {204, "centerBorderColor", "32512"},
        {223, "proxyUser", "qezyt"},
        {269, "backupTaskMinutes", "1440"},
        {315, "filter3RadiusMeters", "50"},
        {327, "allObjectsShowPlate", "False"},
        {361, "filter3MaxHeight", "1000"},
        {364, "useCompression", "True"},
        {340, "teleAtlasUrl",
         "http://api.tomtom.com/lbs/wms?LAYERS=basic&TRANSPARENT=false&REQUEST=GetMap&FORMAT="
         "image%2Fpng&APIKEY=5d1f2b96-08ae-4c57-9e3d-6fa4b1c07e52"
         "&SERVICE=WMS&VERSION=1.1.1&STYLES=&EXCEPTIONS="
         "application%2Fvnd.ogc.se_inimage&SRS=EPSG%3A900913&WIDTH=256&HEIGHT=256&BBOX="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const SettingEntry* e = settingByRow(c.row);
        // Stops the test on a missing row, because the next lines dereference e.
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->name, c.name);
        EXPECT_EQ(settingText(s, *e), QString::fromUtf8(c.text));
    }
    // These fields are read without the catalogue, which checks the struct's own initialisers
    // directly.
    EXPECT_EQ(s.autoTrackPeriod, 30);
    EXPECT_EQ(s.trackerTcpPort, 5051);
    EXPECT_EQ(s.maxSelectMessages, 30000);
}

// The struct's initialisers and the catalogue's default column are two
// spellings of one table: every row must agree.
TEST(SettingsCatalogue, StructDefaultsMatchCatalogueDefaults)
{
    const Settings fresh;
    for (const SettingEntry& e : settingsCatalogue()) {
        SCOPED_TRACE(e.name);
        Settings parsed;
        QString error;
        ASSERT_TRUE(setSettingText(parsed, e, QString::fromUtf8(e.defaultText), &error))
            << error.toStdString();
        // Both sides are texts written back by settingText, so a default may be spelled
        // differently from its stored form: a boolean given as -3 would be written as True and
        // still agree with a field that starts as true.
        EXPECT_EQ(settingText(fresh, e), settingText(parsed, e));
    }
}

TEST(SettingsValues, TextFormsOfEveryKind)
{
    struct Case {
        int row;  // a row of the kind under test
        const char* text;
        bool ok;
        const char* storedAs;  // the text written back, when ok
    } cases[] = {
        // boolean: the two words in any case, or a number
        {4, "True", true, "True"},
        {4, "FALSE", true, "False"},
        {4, "tRuE", true, "True"},
        {4, "0", true, "False"},
        {4, "-3", true, "True"},
        {4, "yes", false, nullptr},
        {4, "", false, nullptr},
        // 8-bit unsigned
        {51, "255", true, "255"},
        {51, "256", false, nullptr},
        {51, "-1", false, nullptr},
        {51, "0x10", false, nullptr},
        // 16-bit unsigned
        {160, "65535", true, "65535"},
        {160, "65536", false, nullptr},
        // 32-bit signed
        {52, "-2147483648", true, "-2147483648"},
        {52, "2147483648", false, nullptr},
        {52, "abc", false, nullptr},
        {52, "1.5", false, nullptr},
        // 64-bit signed
        {83, "5000000000", true, "5000000000"},
        {83, "-9223372036854775808", true, "-9223372036854775808"},
        {83, "9223372036854775808", false, nullptr},
        // real: general number text with "."
        {197, "0.5", true, "0.5"},
        {197, "1E-6", true, "1E-6"},
        {197, "0.3750041551", true, "0.3750041551"},
        {197, "1,5", false, nullptr},
        // text: unchanged
        {44, " a\r\nb ", true, " a\r\nb "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " @ row " + std::to_string(c.row));
        const SettingEntry& e = *settingByRow(c.row);
        Settings s;
        // Taken before the attempt, so that a refused text can be shown to leave the old value
        // alone: 256 for row 51 must fail and leave the byte as it was.
        const QString before = settingText(s, e);
        QString error;
        EXPECT_EQ(setSettingText(s, e, QString::fromUtf8(c.text), &error), c.ok);
        if (c.ok) {
            EXPECT_EQ(settingText(s, e), QString::fromUtf8(c.storedAs));
        } else {
            // A refusal has to come with a reason, since the caller gets nothing else but false.
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(settingText(s, e), before) << "a failed text must not change the value";
        }
    }
}

}  // namespace
}  // namespace corvane
