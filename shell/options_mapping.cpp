/*
 * Carries option values between the Settings fields and plain values keyed by control name.
 * buildTable joins the hand-written lines with the settings catalogue once, and the functions that
 * read, check and copy values walk that table and switch on each control's kind. Values go out
 * through optionValuesFromSettings and come back through validateOptionValues and then
 * copyOptionValues; the copy skips or replaces bad numbers without reporting them, so validation
 * has to come first. numberEditFallbacks reports separately which texts the copy will replace by
 * defaults. Integer settings of different widths travel as qint64 through readInteger and
 * writeInteger.
 */
#include "shell/options_mapping.h"

#include "shell/data_source.h"
#include "shell/language.h"
#include "shell/numtext.h"

#include <QStringList>

#include <algorithm>
#include <climits>
#include <type_traits>
#include <vector>

namespace corvane {
namespace {

using K = OptionKind;

// One line of the table as written below: a catalogue row, or (row 0) a
// connection value named by `field`.
struct Line {
    const char* name;
    OptionKind kind;
    int row;
    // Read only when row is 0; a catalogue line takes its field name from the catalogue entry
    // instead.
    const char* field = nullptr;
    // Both bounds are inclusive and matter for Spin, NumberEdit and StrictNumberEdit. The other
    // kinds leave them at 0 because their checks don't look here.
    int minimum = 0;
    int maximum = 0;
    int fallback = 0;
};

// Port 0 lies outside the range, so typing 0 is refused in a StrictNumberEdit and replaced by the
// fallback in a NumberEdit.
constexpr int kPortMin = 1;
constexpr int kPortMax = 65535;

// Page by page, in the order of the dialog.
const Line kLines[] = {
    // -- tiles --
    {"chAutoLoad", K::Check, 18},
    {"chFolderGoogle", K::Check, 168},
    {"chFolderNET", K::Check, 169},
    {"edCache", K::Text, 170},
    {"chAnonim", K::Check, 148},
    {"edAnonim", K::Text, 149},
    // Google
    {"edSatellite", K::Text, 1},
    {"edHybrid", K::Text, 2},
    {"edMap", K::Text, 3},
    {"edRelief", K::Text, 58},
    {"edWiki", K::Text, 144},
    {"edPhoto", K::Text, 145},
    {"edPano", K::Text, 225},
    {"chMirror", K::Check, 4},
    // Yandex
    {"edYandex1", K::Text, 181},
    {"edYandex2", K::Text, 182},
    {"edYandex3", K::Text, 183},
    {"edYandex4", K::Text, 337},
    {"edYandex5", K::Text, 338},
    {"edYandex6", K::Text, 342},
    {"chMirrorYandex", K::Check, 184},
    // Yahoo, Kosmosnimki, Virtual Earth, MailRu
    {"edYahoo1", K::Text, 227},
    {"edYahoo2", K::Text, 228},
    {"edYahoo3", K::Text, 229},
    {"edKs1", K::Text, 235},
    {"edKs2", K::Text, 236},
    {"edVE1", K::Text, 238},
    {"edVE2", K::Text, 239},
    {"edMa1", K::Text, 241},
    {"edMa2", K::Text, 242},
    // other providers, OSM
    {"edGurtam", K::Text, 244},
    {"edeAtlas", K::Text, 245},
    {"edIngit", K::Text, 246},
    {"edMM", K::Text, 247},
    {"edRelFree", K::Text, 248},
    {"edWiki1", K::Text, 249},
    {"edWiki2", K::Text, 250},
    {"edWiki3", K::Text, 278},
    {"edTele", K::Text, 340},
    {"edOSM", K::Text, 256},
    {"edOSM2", K::Text, 259},
    {"edOSM3", K::Text, 260},

    // -- other switches --
    {"chAnimation", K::Check, 59},
    {"chCacheCard", K::Check, 88},
    {"chPlayer", K::Check, 106},
    {"chScroll", K::Check, 126},
    {"chAnimCar", K::Check, 134},
    {"chDopInfo", K::Check, 137},
    {"chUpdates", K::Check, 151},
    {"chUseAlert", K::Check, 176},
    {"spLastHours", K::Spin, 177, nullptr, 1, 65535},
    {"chLog", K::Check, 190},
    {"chUseHalvorn", K::Check, 196},
    {"chAutoDel", K::Check, 211},
    {"chAnimBookm", K::Check, 232},
    {"spCntMes", K::Spin, 233, nullptr, 1, 10000000},
    {"chScrollHint", K::Check, 234},
    {"spSutki", K::Spin, 261, nullptr, 1, 3650},
    {"cbLanguage", K::ComboIndex, 334},
    {"chLoadDataA5", K::Check, 362},

    // -- local database --
    {"edHost_Name", K::Text, 0, "dbHost"},
    {"edHost_User", K::Text, 0, "dbUser"},
    {"edHost_Password", K::Text, 0, "dbPassword"},
    {"edHost_Port", K::StrictNumberEdit, 0, "dbPort", kPortMin, kPortMax},
    {"cbBase_name", K::Text, 0, "dbName"},
    {"chEmbedMysql", K::Check, 0, "useEmbeddedServer"},
    {"grOld", K::Check, 174},
    {"spOld", K::Spin, 175, nullptr, 1, 36500},

    // -- filters: the switch; the presets follow from kFilterLines --
    {"chBlockFilters", K::Check, 363},

    // -- data sources --
    {"cbSourceData", K::ComboIndex, 161},
    {"edRHost", K::Text, 19},
    {"edRUser", K::Text, 20},
    {"edRPassword", K::Text, 21},
    {"edRPort", K::Text, 22},
    {"edRdatabase", K::Text, 23},
    {"edALogin", K::Text, 24},
    {"edAPassword", K::Text, 25},
    {"chCab", K::Check, 346},
    {"edPassword_hard", K::Text, 99},
    {"edRemoteHost", K::Text, 162},
    {"edRemotePort", K::NumberEdit, 163, nullptr, kPortMin, kPortMax, 5050},
    {"spCOM", K::Spin, 159, nullptr, 1, 255},
    {"cbComSpeed", K::ComboNumber, 164},
    {"spPeriod", K::Spin, 165, nullptr, 1, 3600},
    {"edPortTCP", K::NumberEdit, 160, nullptr, kPortMin, kPortMax, 5051},
    {"edTCPIDGR", K::NumberEdit, 167, nullptr, INT_MIN, INT_MAX, 1},
    {"chPingHost", K::Check, 192},
    {"spTimeOut", K::Spin, 52, nullptr, 1, 86400},
    {"chIgnore", K::Check, 200},
    {"chBad", K::Check, 201},
    {"spBad", K::Spin, 202, nullptr, 1, 1000},
    {"grProxy", K::Check, 218},
    {"edProxyHost", K::Text, 219},
    {"edProxyPort", K::StrictNumberEdit, 220, nullptr, kPortMin, kPortMax},
    {"cbSocksType", K::ComboIndex, 221},
    {"chProxyAut", K::Check, 222},
    {"edProxyUser", K::Text, 223},
    {"edProxyPassword", K::Text, 224},
    {"chCompress", K::Check, 364},

    // -- graphics --
    {"cbCenterStyle", K::ComboIndex, 205},
    {"cbCenterWidth", K::ComboIndex, 206},
    {"cbCenterAlpha", K::ComboIndex, 207},
};

// The controls of one filter preset: control name and field name, both
// followed by the preset number (the field's number goes after "filter").
struct FilterLine {
    const char* control;
    OptionKind kind;
    const char* field;  // without the "filterN" prefix
    int minimum = 0;
    int maximum = 0;
};

// Each line yields three controls, one per preset, with the same range in all three. No NumberEdit
// is among them, so buildTable can pass 0 as the fallback.
const FilterLine kFilterLines[] = {
    {"chFltParking", K::Check, "DupStops"},
    {"spMinSatellite", K::Spin, "JumpSatThreshold", 0, 99},
    {"spBadSatellite", K::Spin, "MinSatellites", 0, 99},
    {"chFalseCrd", K::Check, "FalseJumps"},
    {"chFilterRepet", K::Check, "ZeroSpeedRepeats"},
    {"chFltStarter", K::Check, "IgnitionOffRepeats"},
    {"chFltSat", K::Check, "SatelliteFilters"},
    {"chFilterZeroSpeed", K::Check, "ZeroSpeedAnyIgnition"},
    {"chFltNotStarter", K::Check, "JumpsAnyIgnition"},
    {"chFltFuelTime", K::Check, "FuelGapFilter"},
    {"chFltRadius", K::Check, "RadiusFilter"},
    {"spFltLenRadius", K::Spin, "RadiusMeters", 0, 100000},
    {"chFltSpeed", K::Check, "SpeedFilter"},
    {"spFltSpeed", K::Spin, "MaxSpeed", 0, 2000},
    {"chFltHeight", K::Check, "HeightFilter"},
    {"spFltHeightMin", K::Spin, "MinHeight", -1000, 100000},
    {"spFltHeightMax", K::Spin, "MaxHeight", -1000, 100000},
};

// Maps the field name of a row 0 line to its Settings member. The last return catches every name
// not compared above it, so a new connection value needs its own branch before it.
SettingMember connectionMember(const char* field)
{
    const QLatin1String f(field);
    if (f == QLatin1String("dbHost"))
        return &Settings::dbHost;
    if (f == QLatin1String("dbUser"))
        return &Settings::dbUser;
    if (f == QLatin1String("dbPassword"))
        return &Settings::dbPassword;
    if (f == QLatin1String("dbPort"))
        return &Settings::dbPort;
    if (f == QLatin1String("dbName"))
        return &Settings::dbName;
    return &Settings::useEmbeddedServer;
}

// Takes the field name and the member from the catalogue entry, so a line can't disagree with the
// catalogue about where its value is stored. The kind still has to suit the member's type: Check
// needs a bool and Text a QString, because std::get throws on a mismatch.
OptionControl fromCatalogue(const QString& name, OptionKind kind, const SettingEntry& e, int minimum,
                            int maximum, int fallback)
{
    return OptionControl{name, kind, e.row, e.name, e.member, minimum, maximum, fallback};
}

// Expands kLines and kFilterLines into the final table. The order of the result is the order in
// which errors are later listed. Control names must be unique, since OptionValues is keyed by them
// and a second entry would overwrite the first.
std::vector<OptionControl> buildTable()
{
    std::vector<OptionControl> out;
    bool filtersDone = false;
    for (const Line& l : kLines) {
        const QString name = QString::fromLatin1(l.name);
        if (l.row == 0) {
            out.push_back(OptionControl{name, l.kind, 0, l.field, connectionMember(l.field), l.minimum,
                                        l.maximum, l.fallback});
        } else {
            // The lookup result is dereferenced without a test, so every non-zero row in kLines
            // must exist in the catalogue.
            out.push_back(fromCatalogue(name, l.kind, *settingByRow(l.row), l.minimum, l.maximum,
                                        l.fallback));
        }
        // The preset controls go in straight after their switch, which keeps the table in page
        // order: 17 lines for each of 3 presets add 51 entries here.
        if (!filtersDone && name == QLatin1String("chBlockFilters")) {
            filtersDone = true;
            for (int n = 1; n <= 3; ++n)
                for (const FilterLine& f : kFilterLines) {
                    // For preset 2 the line spFltSpeed gives the field "filter2MaxSpeed" and the
                    // control "spFltSpeed2". The field name must match the catalogue exactly, as
                    // the entry found by it is dereferenced unchecked.
                    const QString field =
                        QStringLiteral("filter%1%2").arg(n).arg(QLatin1String(f.field));
                    const SettingEntry* e = settingByName(field);
                    out.push_back(fromCatalogue(QLatin1String(f.control) + QString::number(n), f.kind,
                                                *e, f.minimum, f.maximum, 0));
                }
        }
    }
    return out;
}

// Integer fields of any width through one pair of functions.
qint64 readInteger(const Settings& s, const SettingMember& m)
{
    // std::visit compiles the lambda for every member type in the variant, so the conversion has
    // to sit behind if constexpr; a QString member would not compile otherwise. bool counts as
    // integral in C++ and is excluded by hand. Members that are not integers read as 0.
    return std::visit(
        [&s](auto member) -> qint64 {
            using T = std::remove_cvref_t<decltype(s.*member)>;
            if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
                return qint64(s.*member);
            else
                return 0;
        },
        m);
}

// Counterpart of readInteger: a bool or text member is left untouched. The cast to the field's own
// type can narrow the value, so the range has to be checked before the call.
void writeInteger(Settings& s, const SettingMember& m, qint64 value)
{
    std::visit(
        [&s, value](auto member) {
            using T = std::remove_cvref_t<decltype(s.*member)>;
            if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
                s.*member = T(value);
        },
        m);
}

// Accepts both bounds themselves and writes *value only on success. Comparing as qint64 lets a
// number too large for int fail the range test before a caller narrows it.
bool parsesInRange(const QString& text, qint64 minimum, qint64 maximum, qint64* value)
{
    bool ok = false;
    const qint64 v = parseInt(text, &ok);
    if (!ok || v < minimum || v > maximum)
        return false;
    *value = v;
    return true;
}

// Gives the caption the user sees in messages for both number edit kinds. A control without a
// branch here appears under its objectName.
QString strictCaption(const QString& name)
{
    if (name == QLatin1String("edHost_Port"))
        return QStringLiteral("Порт сервера MySQL");
    if (name == QLatin1String("edProxyPort"))
        return QStringLiteral("Порт прокси-сервера");
    if (name == QLatin1String("edPortTCP"))
        return QStringLiteral("Порт сервера сообщений");
    if (name == QLatin1String("edRemotePort"))
        return QStringLiteral("Порт сервиса");
    if (name == QLatin1String("edTCPIDGR"))
        return QStringLiteral("Группа приборов");
    return name;
}

}  // namespace

std::span<const OptionControl> optionControls()
{
    // Built on the first call and never changed afterwards, so spans from here and pointers from
    // optionControl stay valid while the program runs.
    static const std::vector<OptionControl> table = buildTable();
    return table;
}

// Linear search by exact, case-sensitive name; null when the table has no such control, so the
// caller must test the result.
const OptionControl* optionControl(const QString& name)
{
    for (const OptionControl& c : optionControls())
        if (c.name == name)
            return &c;
    return nullptr;
}

// Item n is the caption of toDataSource(n), so the index stored for cbSourceData is the number
// that toDataSource takes.
QStringList sourceDataItems()
{
    QStringList items;
    for (int n = 0; n < kDataSourceCount; ++n)
        items << sourceKind(toDataSource(n)).caption();
    return items;
}

// cbComSpeed is stored as the number in its text, not as an index, so every item here has to parse
// as a positive integer.
QStringList comSpeedItems()
{
    return {QStringLiteral("110"),    QStringLiteral("300"),    QStringLiteral("600"),
            QStringLiteral("1200"),   QStringLiteral("2400"),   QStringLiteral("4800"),
            QStringLiteral("9600"),   QStringLiteral("14400"),  QStringLiteral("19200"),
            QStringLiteral("38400"),  QStringLiteral("56000"),  QStringLiteral("57600"),
            QStringLiteral("115200"), QStringLiteral("128000"), QStringLiteral("256000")};
}

QStringList languageItems()
{
    return {QStringLiteral(" Русский"), QStringLiteral(" Английский")};
}

// The item's position is what gets stored, for example 2 for "Socks 5". Reordering the list would
// change the meaning of settings already saved.
QStringList socksTypeItems()
{
    return {QStringLiteral("Socks 4"), QStringLiteral("Socks 4A"), QStringLiteral("Socks 5"),
            QStringLiteral("HTTP")};
}

// Item 0 is the text for none and item n stands for n * 10 percent, so index 3 is "30%" and the
// list has 11 items.
QStringList centerAlphaItems()
{
    QStringList items{QStringLiteral("Нет")};
    for (int p = 10; p <= 100; p += 10)
        items << QStringLiteral("%1%").arg(p);
    return items;
}

// Sets the upper limit for indexes both when settings are shown and when they are validated. A
// ComboIndex control added to the table without a branch here would get 0, so it would show
// nothing chosen and have every real index refused.
int comboItemCount(const QString& name)
{
    if (name == QLatin1String("cbSourceData"))
        return int(sourceDataItems().size());
    if (name == QLatin1String("cbLanguage"))  // the dialog's own items, then every further translation
        return int(std::max(languageItems().size(), Language::instance().languages().size()));
    if (name == QLatin1String("cbSocksType"))
        return int(socksTypeItems().size());
    if (name == QLatin1String("cbCenterAlpha"))
        return int(centerAlphaItems().size());
    if (name == QLatin1String("cbCenterStyle"))
        return kCenterStyleCount;
    if (name == QLatin1String("cbCenterWidth"))
        return kCenterWidthCount;
    return 0;
}

OptionValues optionValuesFromSettings(const Settings& s)
{
    OptionValues values;
    for (const OptionControl& c : optionControls()) {
        QVariant v;
        switch (c.kind) {
        case OptionKind::Check:
            v = s.*std::get<bool Settings::*>(c.member);
            break;
        case OptionKind::Text:
            v = s.*std::get<QString Settings::*>(c.member);
            break;
        case OptionKind::Spin:
            // The cast makes the QVariant hold an int; validateOptionValues compares the exact
            // type and would refuse a qint64. The range is not applied here.
            v = int(readInteger(s, c.member));
            break;
        case OptionKind::ComboIndex: {
            const qint64 i = readInteger(s, c.member);
            // An index the list doesn't have becomes -1, which copyOptionValues skips. With the
            // four items of cbSocksType a stored 7 shows as nothing chosen, and applying without a
            // choice leaves the 7 in place.
            v = i >= 0 && i < comboItemCount(c.name) ? int(i) : -1;
            break;
        }
        case OptionKind::ComboNumber:
        case OptionKind::NumberEdit:
        case OptionKind::StrictNumberEdit:
            // The stored number is shown even when it is out of range. A stored 0 for edRemotePort
            // appears as "0", and copying it back then writes the fallback 5050.
            v = QString::number(readInteger(s, c.member));
            break;
        }
        values.insert(c.name, v);
    }
    return values;
}

int numberEditValue(const OptionControl& control, const QString& text)
{
    qint64 v = 0;
    // The bounds are ints, so an accepted value always fits the cast. For edPortTCP "70000"
    // exceeds 65535 and gives 5051.
    return parsesInRange(text, control.minimum, control.maximum, &v) ? int(v) : control.fallback;
}

QList<OptionFieldError> numberEditFallbacks(const OptionValues& values)
{
    QList<OptionFieldError> out;
    for (const OptionControl& c : optionControls()) {
        if (c.kind != OptionKind::NumberEdit)
            continue;
        const auto it = values.constFind(c.name);
        if (it == values.constEnd())
            continue;
        const QString text = it->toString();
        qint64 v = 0;
        // Uses the same test as numberEditValue, so a message appears exactly when the fallback is
        // taken for a control present in the values.
        if (parsesInRange(text, c.minimum, c.maximum, &v))
            continue;
        out.append({c.name, QStringLiteral("%1: «%2» не число от %3 до %4, взято значение по умолчанию %5")
                                .arg(strictCaption(c.name), text.trimmed())
                                .arg(c.minimum)
                                .arg(c.maximum)
                                .arg(c.fallback)});
    }
    return out;
}

QList<OptionFieldError> validateOptionValues(const OptionValues& values)
{
    QList<OptionFieldError> errors;
    for (const OptionControl& c : optionControls()) {
        const auto it = values.constFind(c.name);
        // A control missing from the values yields no error; copyOptionValues passes over it in
        // the same way.
        if (it == values.constEnd())
            continue;
        const QVariant& v = *it;
        const auto wrongType = [&] {
            errors.append({c.name, QStringLiteral("Поле %1: значение не прочитано").arg(c.name)});
        };
        switch (c.kind) {
        case OptionKind::Check:
            if (v.typeId() != QMetaType::Bool)
                wrongType();
            break;
        // A NumberEdit is checked for its type only. Bad text is no error, because the copy
        // replaces it with the fallback and numberEditFallbacks tells the user.
        case OptionKind::Text:
        case OptionKind::NumberEdit:
            if (v.typeId() != QMetaType::QString)
                wrongType();
            break;
        case OptionKind::Spin:
            if (v.typeId() != QMetaType::Int)
                wrongType();
            else if (v.toInt() < c.minimum || v.toInt() > c.maximum)
                errors.append({c.name, QStringLiteral("Поле %1: значение %2 вне пределов %3..%4")
                                           .arg(c.name)
                                           .arg(v.toInt())
                                           .arg(c.minimum)
                                           .arg(c.maximum)});
            break;
        case OptionKind::ComboIndex:
            // -1 passes, since it means that nothing is chosen.
            if (v.typeId() != QMetaType::Int || v.toInt() < -1 || v.toInt() >= comboItemCount(c.name))
                wrongType();
            break;
        // Empty text means no chosen item and is accepted. Other text must be a number from 1 to
        // INT_MAX.
        case OptionKind::ComboNumber: {
            qint64 n = 0;
            if (v.typeId() != QMetaType::QString)
                wrongType();
            else if (!v.toString().isEmpty() && !parsesInRange(v.toString(), 1, INT_MAX, &n))
                errors.append({c.name, QStringLiteral("Поле %1: \"%2\" не является числом")
                                           .arg(c.name, v.toString())});
            break;
        }
        case OptionKind::StrictNumberEdit: {
            qint64 n = 0;
            if (v.typeId() != QMetaType::QString)
                wrongType();
            else if (!parsesInRange(v.toString(), c.minimum, c.maximum, &n))
                errors.append(
                    {c.name, QStringLiteral("Неверное значение \"%1\" в поле \"%2\": нужно целое число "
                                            "от %3 до %4.")
                                 .arg(v.toString(), strictCaption(c.name))
                                 .arg(c.minimum)
                                 .arg(c.maximum)});
            break;
        }
        }
    }
    return errors;
}

// Writes straight into the settings control by control, with no rollback, which is another reason
// to validate the whole set first.
void copyOptionValues(const OptionValues& values, Settings& s)
{
    for (const OptionControl& c : optionControls()) {
        const auto it = values.constFind(c.name);
        if (it == values.constEnd())
            continue;
        const QVariant& v = *it;
        switch (c.kind) {
        case OptionKind::Check:
            s.*std::get<bool Settings::*>(c.member) = v.toBool();
            break;
        case OptionKind::Text:
            s.*std::get<QString Settings::*>(c.member) = v.toString();
            break;
        case OptionKind::Spin:
            writeInteger(s, c.member, v.toInt());
            break;
        case OptionKind::ComboIndex:
            // Skipping -1 protects a stored index that the list could not show.
            if (v.toInt() >= 0)
                writeInteger(s, c.member, v.toInt());
            break;
        case OptionKind::ComboNumber: {
            qint64 n = 0;
            // Parsing again also covers the empty text that validation lets through: the setting
            // then keeps its value.
            if (parsesInRange(v.toString(), 1, INT_MAX, &n))
                writeInteger(s, c.member, n);
            break;
        }
        case OptionKind::NumberEdit:
            // Always writes something, either the typed number or the fallback, unlike the two
            // number kinds around it, which keep the old setting when the text doesn't parse.
            writeInteger(s, c.member, numberEditValue(c, v.toString()));
            break;
        case OptionKind::StrictNumberEdit: {
            qint64 n = 0;
            if (parsesInRange(v.toString(), c.minimum, c.maximum, &n))
                writeInteger(s, c.member, n);
            break;
        }
        }
    }
}

}  // namespace corvane
