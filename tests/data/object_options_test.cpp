// The options text of an object: exact bytes written, tolerant reading.
#include "data/object_options_blob.h"
#include "shell/cp1251.h"

#include <QFile>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Pins the options text of an object in both directions against a fixture file held in the
// resources. fixtureObject() is the same content in memory: the writer must turn it into exactly
// the file's bytes, and the reader must get it back from them. Further tests cut or alter those
// bytes and compare the items read, with the target prefilled where it matters whether a value was
// written or left alone. A fixture that cannot be opened comes back empty, and an empty text reads
// as valid, so the tests also check for content or count the items.
QByteArray fixture(const char* name)
{
    QFile f(QStringLiteral(":/objects_fixtures/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// The object the fixture file was written from.
ObjectOptions fixtureObject()
{
    // These values and options_full.blb belong together: changing one without the other fails the
    // byte comparison.
    ObjectOptions o;
    o.calibration1 = {{100, 5}, {2000, 30}};
    // The unnamed input in the middle must keep its place, or Кузов would move up to the second
    // input.
    o.inputNames = {QStringLiteral("Дверь"), QString(), QStringLiteral("Кузов")};
    o.idleFuel = 2.5;
    o.fuelJump1 = 7;
    o.icon = 3;
    o.minFuel2 = 10;
    o.maxFuel2 = 3000;
    o.capacity2 = 60;
    o.fuelJump2 = 4;
    o.calibration2 = {{500, 20}};
    o.twoTanks = true;
    o.imei = QStringLiteral("356938035643809");
    o.filterPreset = 2;
    o.groupId = 2;
    o.groups = {{1, QStringLiteral("Основная")}, {2, QStringLiteral("Группа \"Север\"")}};
    o.pass = QStringLiteral("pw");
    o.recCounter = 12345;
    o.fuelCoef = 0.25;
    // The flags alternate, n1 on, n2 off and so on, so a shift by one between names and flags
    // shows up.
    for (int i = 0; i < 10; ++i) {
        o.sms.names[i] = QStringLiteral("n%1").arg(i + 1);
        o.sms.enabled[i] = i % 2 == 0;
    }
    o.sms.translit = true;
    o.sms.text = QStringLiteral("Внимание,\r\nтревога");
    o.sms.login = QStringLiteral("smslogin");
    o.sms.password = QStringLiteral("smspass");
    o.sms.phone = QStringLiteral("+79991234567");
    o.fedEnabled = true;
    o.fedAddress = QStringLiteral("10.0.0.1:5000");
    o.fedProtocol = 3;
    o.idObj = 1001;
    o.noSatAlarm = true;
    o.noSatSeconds = 1800;
    return o;
}

// The items the reader fills (8, 10, 11 and 18 are skipped by it).
void expectReadItemsEqual(const ObjectOptions& a, const ObjectOptions& b)
{
    // The IMEI, password, object number, group id and group list are left out here; a test that
    // cares about them checks them itself.
    EXPECT_EQ(a.calibration1, b.calibration1);
    EXPECT_EQ(a.inputNames, b.inputNames);
    EXPECT_EQ(a.idleFuel, b.idleFuel);
    EXPECT_EQ(a.fuelJump1, b.fuelJump1);
    EXPECT_EQ(a.icon, b.icon);
    EXPECT_EQ(a.minFuel2, b.minFuel2);
    EXPECT_EQ(a.maxFuel2, b.maxFuel2);
    EXPECT_EQ(a.capacity2, b.capacity2);
    EXPECT_EQ(a.fuelJump2, b.fuelJump2);
    EXPECT_EQ(a.calibration2, b.calibration2);
    EXPECT_EQ(a.twoTanks, b.twoTanks);
    EXPECT_EQ(a.filterPreset, b.filterPreset);
    EXPECT_EQ(a.recCounter, b.recCounter);
    EXPECT_EQ(a.fuelCoef, b.fuelCoef);
    EXPECT_EQ(a.sms, b.sms);
    EXPECT_EQ(a.fedEnabled, b.fedEnabled);
    EXPECT_EQ(a.fedAddress, b.fedAddress);
    EXPECT_EQ(a.fedProtocol, b.fedProtocol);
    EXPECT_EQ(a.noSatAlarm, b.noSatAlarm);
    EXPECT_EQ(a.noSatSeconds, b.noSatSeconds);
}

// Cuts after the n-th line end and keeps that line end. For "a", CR LF, "b", CR LF and n = 1 the
// line end is found at 1, the position moves to 3 and the first three bytes are returned. The text
// must have at least n line ends.
QByteArray firstLines(const QByteArray& text, int n)
{
    qsizetype at = 0;
    for (int i = 0; i < n; ++i)
        at = text.indexOf("\r\n", at) + 2;
    return text.left(at);
}

TEST(ObjectOptions, WriterBytesEqualTheFixtureFile)
{
    const QByteArray expected = fixture("options_full.blb");
    // Stops with a clear failure when the file could not be read, before the bytes are compared.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(writeObjectOptions(fixtureObject()), expected);
}

TEST(ObjectOptions, IdleConsumptionIsWrittenInTheWideExponentForm)
{
    // The width is fixed at 23: a blank or minus, one digit, the point, fourteen decimals, E, the
    // exponent's sign and four digits. 9.999999999999999 has fifteen decimals, so it rounds up to
    // ten and must be written as 1 with exponent 1, not with two digits before the point.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {2.5, " 2.50000000000000E+0000"},
        {1.0, " 1.00000000000000E+0000"},
        {0.0, " 0.00000000000000E+0000"},
        {-0.001, "-1.00000000000000E-0003"},
        {12345.678, " 1.23456780000000E+0004"},
        {9.999999999999999, " 1.00000000000000E+0001"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(optionsRealText(c.value), QLatin1String(c.text)) << c.value;
        EXPECT_EQ(optionsRealText(c.value).size(), 23);
    }
    ObjectOptions o;
    // Set to another value first, so that 2.5 can only have come from the text.
    o.idleFuel = 0;
    ObjectOptions w;
    w.idleFuel = 2.5;
    ASSERT_TRUE(readObjectOptions(writeObjectOptions(w), o).ok);
    EXPECT_EQ(o.idleFuel, 2.5);
}

TEST(ObjectOptions, FixtureReadsBackWithTheForwardingKept)
{
    ObjectOptions o;
    const OptionsReadResult r = readObjectOptions(fixture("options_full.blb"), o);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_FALSE(r.oldLayout);
    // The count includes the items that are stepped over, such as the IMEI, although their fields
    // stay empty below.
    EXPECT_EQ(r.items, 20);
    ObjectOptions expected = fixtureObject();
    expected.sms.text = QStringLiteral("Внимание,  тревога");  // one line with blanks
    expectReadItemsEqual(o, expected);
    // The group id and list are read (a download keeps them); the skipped
    // items are not taken from the text.
    EXPECT_EQ(o.groupId, expected.groupId);
    EXPECT_EQ(o.groups, expected.groups);
    EXPECT_TRUE(o.imei.isEmpty());
    EXPECT_TRUE(o.pass.isEmpty());
    EXPECT_EQ(o.idObj, 0);
}

TEST(ObjectOptions, SectionOneOnlyLoadsWithDefaults)
{
    ObjectOptions o;
    // One pair announced, then its two numbers 10 and 20. The text ends there, and the remaining
    // items keep the defaults of a new object.
    const OptionsReadResult r = readObjectOptions(QByteArray("1\r\n10\r\n20\r\n"), o);
    ASSERT_TRUE(r.ok);
    EXPECT_FALSE(r.oldLayout);
    EXPECT_EQ(r.items, 1);
    ObjectOptions expected;
    expected.calibration1 = {{10, 20}};
    expectReadItemsEqual(o, expected);
}

TEST(ObjectOptions, TextEndingAfterTheFilterPresetIsTheOldLayout)
{
    ObjectOptions o;
    const OptionsReadResult r = readObjectOptions(firstLines(fixture("options_full.blb"), 21), o);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.oldLayout);
    EXPECT_EQ(r.items, 9);
    const ObjectOptions full = fixtureObject();
    EXPECT_EQ(o.calibration2, full.calibration2);
    EXPECT_EQ(o.filterPreset, 2);
    EXPECT_TRUE(o.twoTanks);
    EXPECT_EQ(o.noSatSeconds, 3600);  // beyond the text: untouched
    EXPECT_EQ(o.fuelCoef, 1.0);

    // Ending earlier is not the old layout.
    ObjectOptions p;
    const OptionsReadResult r8 = readObjectOptions(firstLines(fixture("options_full.blb"), 20), p);
    ASSERT_TRUE(r8.ok);
    EXPECT_FALSE(r8.oldLayout);
    EXPECT_EQ(r8.items, 8);
}

TEST(ObjectOptions, LineFeedsAndAMissingLastLineEndReadAlike)
{
    QByteArray lf = fixture("options_full.blb");
    lf.replace("\r\n", "\n");
    // After the replacement a line end is a single byte, so this removes just the last one.
    lf.chop(1);
    ObjectOptions a;
    ObjectOptions b;
    ASSERT_TRUE(readObjectOptions(fixture("options_full.blb"), a).ok);
    const OptionsReadResult r = readObjectOptions(lf, b);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.items, 20);
    expectReadItemsEqual(a, b);
}

TEST(ObjectOptions, LineBreaksInsideTextsCannotShiftLaterItems)
{
    ObjectOptions w = fixtureObject();
    // Each break character becomes one blank: CR LF gives two, a lone LF gives one.
    w.inputNames[0] = QStringLiteral("двер\r\nь");
    w.groups[0].name = QStringLiteral("a\nb");
    w.pass = QStringLiteral("p\rw");
    w.sms.names[9] = QStringLiteral("last\r\n");
    w.fedAddress = QStringLiteral("host\n:1");
    ObjectOptions o;
    const OptionsReadResult r = readObjectOptions(writeObjectOptions(w), o);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.items, 20);
    EXPECT_EQ(o.inputNames[0], QStringLiteral("двер  ь"));
    EXPECT_EQ(o.sms.names[9], QStringLiteral("last  "));
    EXPECT_EQ(o.fedAddress, QStringLiteral("host :1"));
    // The text is read line by line, so one extra line from an earlier item would put a wrong
    // value here.
    EXPECT_EQ(o.noSatSeconds, 1800);
    EXPECT_EQ(o.fedProtocol, 3);
}

TEST(ObjectOptions, OldForwardingPortIsConverted)
{
    // With forwarding on, a number above 10 is a port: it is appended to the address and replaced
    // by a protocol, 2 for 20001 and 1 for 5000. With forwarding off the address stays as it is
    // and the number becomes 0.
    const struct {
        bool enabled;
        const char* address;
        qint32 number;
        const char* expectedAddress;
        qint32 expectedProtocol;
    } cases[] = {
        {true, "10.1.1.1", 20001, "10.1.1.1:20001", 2},
        {true, "198.51.100.23", 5000, "198.51.100.23:5000", 1},
        {false, "10.1.1.1", 20001, "10.1.1.1", 0},
        {true, "10.1.1.1:7", 10, "10.1.1.1:7", 10},  // 10 and below is a protocol
    };
    for (const auto& c : cases) {
        ObjectOptions w = fixtureObject();
        w.fedEnabled = c.enabled;
        w.fedAddress = QLatin1String(c.address);
        w.fedProtocol = c.number;
        ObjectOptions o;
        ASSERT_TRUE(readObjectOptions(writeObjectOptions(w), o).ok);
        EXPECT_EQ(o.fedAddress, QLatin1String(c.expectedAddress)) << c.address << " " << c.number;
        EXPECT_EQ(o.fedProtocol, c.expectedProtocol) << c.address << " " << c.number;
    }
}

TEST(ObjectOptions, ItemsThreeToFiveFallBackWhenTheyDoNotParse)
{
    // Ending at the icon keeps the later items out of the test.
    QByteArray text = firstLines(fixture("options_full.blb"), 11);  // through the icon
    text.replace(" 2.50000000000000E+0000", "2,5");
    // The two neighbouring lines are replaced together, since a lone 7 or 3 could match elsewhere.
    text.replace("\r\n7\r\n3\r\n", "\r\nseven\r\n\r\n");
    ObjectOptions o;
    // Starts at 9, so the 0 expected below shows that the fallback was written and the field not
    // just left alone.
    o.icon = 9;
    const OptionsReadResult r = readObjectOptions(text, o);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(o.idleFuel, 1.0);
    EXPECT_EQ(o.fuelJump1, 5);
    EXPECT_EQ(o.icon, 0);
}

TEST(ObjectOptions, BadValuesRefuseTheTextAndLeaveTheTargetAlone)
{
    const QByteArray good = fixture("options_full.blb");
    // Each text breaks one rule: a count of 3 followed by a single pair, 70000 where 65535 is the
    // largest 16-bit value, or a decimal comma in the coefficient. The replacements include the
    // line ends around a value, so that only the whole line matches.
    const struct {
        const char* what;
        QByteArray text;
    } cases[] = {
        {"count not a number", QByteArray("x\r\n")},
        {"calibration cut short", QByteArray("3\r\n1\r\n2\r\n")},
        {"raw value above 16 bits", QByteArray("1\r\n70000\r\n2\r\n")},
        {"tank-2 capacity", QByteArray(good).replace("\r\n60\r\n", "\r\nsixty\r\n")},
        {"two-tanks flag", QByteArray(good).replace("\r\nTrue\r\n356938035643809", "\r\nyes\r\n356938035643809")},
        {"fuel coefficient", QByteArray(good).replace("\r\n0.25\r\n", "\r\n0,25\r\n")},
        {"SMS section cut short", firstLines(good, 35)},
        {"seconds", QByteArray(good).replace("\r\n1800\r\n", "\r\n1800s\r\n")},
    };
    for (const auto& c : cases) {
        // The target starts filled. Several of the errors come late in the text, after many good
        // items, and even those must not have reached it.
        ObjectOptions o = fixtureObject();
        const ObjectOptions before = o;
        const OptionsReadResult r = readObjectOptions(c.text, o);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_FALSE(r.error.isEmpty()) << c.what;
        expectReadItemsEqual(o, before);
    }
}

TEST(ObjectOptions, EmptyTextLeavesEverything)
{
    ObjectOptions o = fixtureObject();
    // An empty text is not an error: it succeeds with no items, unlike the broken texts above, and
    // the target keeps its values.
    const OptionsReadResult r = readObjectOptions(QByteArray(), o);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.items, 0);
    expectReadItemsEqual(o, fixtureObject());
}

}  // namespace
}  // namespace corvane::test
