// The options dialog's control table: every control names the right
// setting, every value survives settings -> controls -> settings, and the
// number fields are checked or fall back as they should.
#include "shell/options_mapping.h"
#include "shell/options_select_path.h"

#include <QDir>
#include <QSet>

#include <gtest/gtest.h>

#include "tests/shell/qt_print.h"

namespace corvane {
namespace CORVANE_TU {

// A SettingMember is a variant of pointers to fields of Settings, so this asks which type of field
// a control is bound to; no Settings object is needed.
bool memberIsBool(const SettingMember& m)
{
    return std::holds_alternative<bool Settings::*>(m);
}
bool memberIsText(const SettingMember& m)
{
    return std::holds_alternative<QString Settings::*>(m);
}

TEST(OptionsMapping, EveryControlNamesItsCatalogueRowAndAFittingField)
{
    QSet<QString> names;
    for (const OptionControl& c : optionControls()) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_FALSE(names.contains(c.name)) << "control listed twice";
        names.insert(c.name);
        // Controls whose row is 0 or below are not compared with the catalogue. For the others the
        // ASSERT ends the test before a null entry could be dereferenced.
        if (c.row > 0) {
            const SettingEntry* e = settingByRow(c.row);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->member, c.member);
            EXPECT_STREQ(e->name, c.field);
        }
        switch (c.kind) {
        case OptionKind::Check:
            EXPECT_TRUE(memberIsBool(c.member));
            break;
        case OptionKind::Text:
            EXPECT_TRUE(memberIsText(c.member));
            break;
        // The remaining kinds must hold a number, and not a double: distinctSettings() has no
        // branch for double and would silently leave such a field at its default.
        default:
            EXPECT_FALSE(memberIsBool(c.member) || memberIsText(c.member));
            EXPECT_FALSE(std::holds_alternative<double Settings::*>(c.member));
        }
    }
    // The six pages hold 153 stored controls; the three filter presets 17 each.
    EXPECT_EQ(optionControls().size(), 153u);
    for (int n = 1; n <= 3; ++n)
        EXPECT_NE(optionControl(QStringLiteral("spFltHeightMax%1").arg(n)), nullptr);
}

// Pairs that the control names alone would not give. For example spBadSatellite1 belongs to
// filter1MinSatellites, while spMinSatellite3 belongs to filter3JumpSatThreshold.
TEST(OptionsMapping, DocumentedPairsLandInTheirFields)
{
    struct Pair {
        const char* control;
        const char* field;
    } pairs[] = {
        {"chFltParking2", "filter2DupStops"},      {"spMinSatellite3", "filter3JumpSatThreshold"},
        {"spBadSatellite1", "filter1MinSatellites"}, {"chFltNotStarter2", "filter2JumpsAnyIgnition"},
        {"spFltLenRadius3", "filter3RadiusMeters"},  {"cbSourceData", "dataSource"},
        {"edRPort", "remoteDbPort"},                 {"edTCPIDGR", "trackerGroupId"},
        {"spTimeOut", "autoTrackPeriod"},            {"cbLanguage", "language"},
        {"edIngit", "navitelUrl"},                   {"edHost_Port", "dbPort"},
        {"chEmbedMysql", "useEmbeddedServer"},       {"cbCenterAlpha", "centerAlpha"},
    };
    for (const Pair& p : pairs) {
        const OptionControl* c = optionControl(QString::fromLatin1(p.control));
        ASSERT_NE(c, nullptr) << p.control;
        EXPECT_STREQ(c->field, p.field) << p.control;
    }
}

// Settings whose every mapped field differs from its default and stays in
// the control's range.
Settings distinctSettings()
{
    Settings s;
    // Counts the controls from 1, so texts are unique and neighbouring numbers differ: with k = 10
    // and a minimum of 0 a number field gets 0 + 1 + 10 % 7 = 4.
    int k = 0;
    for (const OptionControl& c : optionControls()) {
        ++k;
        // The generic lambda is compiled once for each pointer type in the variant, and the
        // constexpr branches keep only the assignment that fits the field.
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(s.*member)>;
                // bool has to come before the integral branch, because std::is_integral_v is true
                // for bool as well and would treat the flag as a number.
                if constexpr (std::is_same_v<T, bool>) {
                    s.*member = !(s.*member);
                } else if constexpr (std::is_same_v<T, QString>) {
                    s.*member = QStringLiteral("v%1-%2").arg(k).arg(c.name);
                } else if constexpr (std::is_integral_v<T>) {
                    // The last index is the highest one the list can show. The round trip below
                    // expects dataSource to be 6, which means seven items in that list.
                    if (c.kind == OptionKind::ComboIndex)
                        s.*member = T(comboItemCount(c.name) - 1);
                    else if (c.kind == OptionKind::ComboNumber)
                        s.*member = T(38400);
                    else
                        s.*member = T(c.minimum + 1 + k % 7);
                }
            },
            c.member);
    }
    // Ports stay ports.
    s.dbPort = 3310;
    s.language = 1;
    return s;
}

TEST(OptionsMapping, SettingsSurviveTheRoundTripThroughTheControls)
{
    const Settings source = distinctSettings();
    const OptionValues values = optionValuesFromSettings(source);
    // The values are keyed by control name, so two controls with one name would collapse into one
    // entry and make the sizes differ.
    EXPECT_EQ(values.size(), qsizetype(optionControls().size()));
    EXPECT_TRUE(validateOptionValues(values).isEmpty());

    // The target starts from the defaults, which differ from the source, so a field that is not
    // copied back shows up in the comparison.
    Settings target;
    copyOptionValues(values, target);
    EXPECT_EQ(optionValuesFromSettings(target), values);
    // Fixed numbers are checked on the fields themselves, since the comparison above uses
    // optionValuesFromSettings() on both sides and would miss an error made alike in both
    // directions.
    EXPECT_EQ(target.comSpeed, 38400);
    EXPECT_EQ(target.dataSource, 6);
    EXPECT_EQ(target.dbPort, 3310);
}

TEST(OptionsMapping, StrictPortsAreRefusedAndNamedFieldsFallBack)
{
    struct Case {
        const char* control;
        const char* text;
        bool refused;
    } cases[] = {
        {"edProxyPort", "x", true},      {"edProxyPort", "", true},
        {"edProxyPort", "70000", true},  {"edProxyPort", "0", true},
        {"edProxyPort", " 1080 ", false}, {"edHost_Port", "33o6", true},
        {"edHost_Port", "3306", false},  {"edPortTCP", "x", false},
        {"edRemotePort", "", false},     {"edTCPIDGR", "abc", false},
    };
    // Each map holds a single control, so an error can only come from that one. Fields that fall
    // back, such as edPortTCP with "x", must produce no error here.
    for (const Case& c : cases) {
        OptionValues v;
        v.insert(QString::fromLatin1(c.control), QString::fromLatin1(c.text));
        const QList<OptionFieldError> errors = validateOptionValues(v);
        EXPECT_EQ(!errors.isEmpty(), c.refused) << c.control << " '" << c.text << "'";
        if (c.refused) {
            EXPECT_EQ(errors.first().control, QString::fromLatin1(c.control));
            // The message quotes the rejected text. For the empty text this holds trivially, as
            // every string contains the empty one.
            EXPECT_TRUE(errors.first().text.contains(QString::fromLatin1(c.text)));
        }
    }

    struct Fallback {
        const char* control;
        const char* text;
        int expected;
    } fallbacks[] = {
        {"edPortTCP", "x", 5051},     {"edPortTCP", "70000", 5051}, {"edPortTCP", "6000", 6000},
        {"edRemotePort", "", 5050},   {"edRemotePort", "5055", 5055},
        {"edTCPIDGR", "abc", 1},      {"edTCPIDGR", "-7", -7},
    };
    // 70000 lies above the port range and gives the field's own default of 5051, while edTCPIDGR
    // is no port and keeps -7.
    for (const Fallback& f : fallbacks)
        EXPECT_EQ(numberEditValue(*optionControl(QString::fromLatin1(f.control)),
                                  QString::fromLatin1(f.text)),
                  f.expected)
            << f.control << " '" << f.text << "'";
}

TEST(OptionsMapping, AComboWithNothingChosenKeepsItsSetting)
{
    Settings s;
    s.dataSource = 3;
    s.proxyType = 1;
    OptionValues v;
    // Qt reports index -1 for a combo box with no selection. It must leave dataSource at 3, while
    // the valid index beside it is still copied.
    v.insert(QStringLiteral("cbSourceData"), -1);
    v.insert(QStringLiteral("cbSocksType"), 3);
    v.insert(QStringLiteral("cbComSpeed"), QString());
    ASSERT_TRUE(validateOptionValues(v).isEmpty());
    copyOptionValues(v, s);
    EXPECT_EQ(s.dataSource, 3);
    EXPECT_EQ(s.proxyType, 3);
    // The test never sets comSpeed, so 4800 is the default that the empty text left alone.
    EXPECT_EQ(s.comSpeed, 4800);

    // A stored source beyond the list shows no item rather than a wrong one.
    s.dataSource = 9;
    // A missing entry would convert to 0, the first item, so -1 also proves that the control is
    // present in the map.
    EXPECT_EQ(optionValuesFromSettings(s).value(QStringLiteral("cbSourceData")).toInt(), -1);
}

// The root already ends with a separator and gets no second one; other paths are first cleaned, so
// "/a/b/../c" becomes "/a/c" before the separator is added.
TEST(OptionsSelectPath, ThePathEndsWithOneSeparator)
{
    const QString sep = QDir::separator();
    EXPECT_EQ(selectPathText(QStringLiteral("/")), QDir::toNativeSeparators("/"));
    EXPECT_EQ(selectPathText(QStringLiteral("/tmp")), QDir::toNativeSeparators("/tmp") + sep);
    EXPECT_EQ(selectPathText(QStringLiteral("/tmp/")), QDir::toNativeSeparators("/tmp") + sep);
    EXPECT_EQ(selectPathText(QStringLiteral("/a/b/../c")), QDir::toNativeSeparators("/a/c") + sep);
}

}  // namespace
}  // namespace corvane
