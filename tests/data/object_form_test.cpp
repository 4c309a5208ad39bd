// The properties dialog's texts as columns and settings: the IMEI rule and
// the fallbacks of the number fields.
#include "data/object_form.h"

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Checks how the texts of the object form turn into stored values and back, without a database.
// The IMEI functions are tested as a pair, so that what one stores the other shows again. The
// number rule is tested alone, and formColumns and applyFormSettings are given whole forms. The
// data source and the adding flag choose between rules, so cases repeat the same text under
// different ones.
TEST(ObjectForm, ImeiIsStoredAsSixteenHexDigitsOnlyForNumbersInMode6)
{
    // With Service5 a decimal number is stored as 64-bit hex padded to sixteen digits: 255 is FF
    // behind fourteen zeros, and -1 in two's complement is sixteen F. A1 is not a decimal number
    // and passes unchanged, and the other two sources store the text as typed.
    const struct Case {
        const char* typed;
        DataSource source;
        const char* stored;
        const char* shown;
    } cases[] = {
        {"255", DataSource::Service5, "00000000000000FF", "255"},
        {"A1", DataSource::Service5, "A1", "A1"},
        {"-1", DataSource::Service5, "FFFFFFFFFFFFFFFF", "-1"},
        {"351234567890123", DataSource::Service5, "00013F722BA6E4CB", "351234567890123"},
        {"255", DataSource::RemoteMySql, "255", "255"},
        {"A1", DataSource::RemoteMySql, "A1", "A1"},
        {"255", DataSource::TrackerServer, "255", "255"},
    };
    for (const Case& c : cases) {
        const QString stored = storedImei(QString::fromLatin1(c.typed), c.source);
        EXPECT_EQ(stored, QString::fromLatin1(c.stored)) << c.typed << " mode " << toInt(c.source);
        EXPECT_EQ(shownImei(stored, c.source), QString::fromLatin1(c.shown)) << c.typed << " mode " << toInt(c.source);
    }
}

// The first text has sixteen characters but not all are hex digits, the second is hex but too
// short, and the third has eighteen digits. Only a text of exactly sixteen hex digits is turned
// back into a number.
TEST(ObjectForm, AStoredTextTheRuleDidNotWriteIsShownAsItIs)
{
    // Shown as a number it would be stored as that number next time.
    for (const char* text : {"00000000000001zz", "ABC", "0000000000000000FF"})
        EXPECT_EQ(shownImei(QString::fromLatin1(text), DataSource::Service5), QString::fromLatin1(text)) << text;
}

TEST(ObjectForm, NumberMustBeAWholeNumberAboveZero)
{
    // 2147483648 is one more than a qint32 can hold and is refused instead of wrapping to a
    // negative number. Blanks around a number are dropped, so " 12 " gives 12.
    const struct {
        const char* text;
        std::optional<qint32> number;
    } cases[] = {{"7", 7}, {"0", std::nullopt}, {"-5", std::nullopt}, {"x", std::nullopt}, {"", std::nullopt},
                 {"2147483648", std::nullopt}, {" 12 ", 12}};
    for (const auto& c : cases) {
        ObjectForm f;
        f.number = QString::fromLatin1(c.text);
        EXPECT_EQ(formNumber(f), c.number) << c.text;
    }
}

TEST(ObjectForm, FieldsThatDoNotParseTakeTheirFallbacks)
{
    ObjectForm f;
    f.number = QStringLiteral("3");
    f.groupId = 2;
    f.chargeFuel = QStringLiteral("x");
    f.minFuel1 = f.maxFuel1 = f.capacity1 = f.tolerance1 = QStringLiteral("?");
    f.minFuel2 = f.maxFuel2 = f.capacity2 = f.tolerance2 = QStringLiteral("?");
    f.maxSpeed = f.idleFuel = f.recCounter = f.drtCoef = f.noSatSeconds = QStringLiteral("?");
    const ObjectColumns c = formColumns(f, true, DataSource::RemoteMySql);
    EXPECT_EQ(c.chargeFuel, 10);
    EXPECT_EQ(c.minFuel, 0);
    EXPECT_EQ(c.maxFuel, 0);
    EXPECT_EQ(c.capacity, 40);
    EXPECT_EQ(c.maxSpeed, 200);
    // Only the second tank's maximum depends on the flag: 4096 for a new object and 0 for an
    // edited one. The settings start fresh in each round, so nothing carries over from the first.
    for (bool adding : {true, false}) {
        SelectedObject sel;
        applyFormSettings(f, adding, DataSource::RemoteMySql, sel);
        EXPECT_EQ(sel.selMaxFuel2, adding ? 4096 : 0) << adding;
        EXPECT_EQ(sel.selMinFuel2, 0);
        EXPECT_EQ(sel.selCapacity2, 40);
        EXPECT_EQ(sel.selFuelJump1, 5);
        EXPECT_EQ(sel.selFuelJump2, 5);
        EXPECT_EQ(sel.selIdleFuel, 1.0);
        EXPECT_EQ(sel.selRecordCounter, 0);
        EXPECT_EQ(sel.selFuelCoef, 1.0);
        EXPECT_EQ(sel.selNoSatSeconds, 3600);
        EXPECT_EQ(sel.selGroupId, 2);
    }
}

TEST(ObjectForm, OdometerIsZeroWhenAddingAndKeptWhenItsDialogWasNotOpened)
{
    ObjectForm f;
    f.number = QStringLiteral("3");
    f.mileageChanged = true;
    f.prtm1 = 45000.5;
    f.prkm2 = QStringLiteral("1234.5");
    obj current;
    current.prtm1 = 44000;
    current.prkm2 = 99;
    // Adding ignores both the form's 45000.5 and the current 44000, even with mileageChanged set,
    // because a new object starts at zero.
    const ObjectColumns added = formColumns(f, true, DataSource::RemoteMySql, &current);
    EXPECT_EQ(added.prtm1, 0);
    EXPECT_EQ(added.prkm2, 0);
    const ObjectColumns edited = formColumns(f, false, DataSource::RemoteMySql, &current);
    EXPECT_EQ(edited.prtm1, 45000.5);
    EXPECT_EQ(edited.prkm2, 1234.5);
    f.mileageChanged = false;
    // With the flag off the form still holds 45000.5 and 1234.5, but the values of the current
    // object win.
    const ObjectColumns kept = formColumns(f, false, DataSource::RemoteMySql, &current);
    EXPECT_EQ(kept.prtm1, 44000);
    EXPECT_EQ(kept.prkm2, 99);
}

}  // namespace
}  // namespace corvane
