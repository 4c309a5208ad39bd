/*
 * Builds the text lines of the map's hints, and reads a vehicle's number back out of such a line.
 * Each public builder joins small parts, which return an empty string when a setting or a missing
 * value rules them out, and passes the result through cutHintText. Stored moments are day counts
 * with the time as the fraction; they go through HintTextContext::local before they are printed.
 * Labels come from the language lines by number, except a few fixed ones.
 */
#include "map/hint_texts.h"

#include <cmath>

#include "shell/daycount.h"
#include "shell/durations.h"
#include "shell/language.h"
#include "shell/local_time.h"
#include "shell/numtext.h"

namespace corvane {
namespace {

// Named texts of the hints.
constexpr int kHeaderObjectText = 121;  // "Объект"
constexpr int kMetreShortText = 429;    // "м" after a control-point distance
constexpr int kGlonassText = 430;       // "ГЛОНАСС"
constexpr int kPlusGlonassText = 431;   // "+ГЛОНАСС"
constexpr int kMphText = 432;           // "миль/ч"
constexpr int kKmhText = 433;           // "км/ч"
constexpr int kHeightText = 434;        // "Высота="
constexpr int kMetreText = 435;         // "м"
constexpr int kSpeedText = 436;         // "Скорость="
constexpr int kSatellitesText = 437;    // "Спутники="
constexpr int kCourseText = 438;        // "Курс="
constexpr int kIgnitionText = 439;      // "Зажигание="
constexpr int kIgnitionOnText = 440;    // "вкл."
constexpr int kIgnitionOffText = 441;   // "выкл."
constexpr int kParkingText = 442;       // "Стоянка:"
constexpr int kStopText = 443;          // "Остановка:"
constexpr int kDurationText = 444;      // ", длительность:"
constexpr int kHalvornObjectText = 526; // "Объект Halvorn:"
constexpr int kHalvornEventText = 527;  // "Сообщение от Halvorn: объект"
constexpr int kHalvornCodeText = 528;   // ", код:"

// Texts shown as they stand, with no language line.
constexpr char kVehicleObjectText[] = "Объект:";
constexpr char kDistanceText[] = "Расстояние:";
constexpr char kKmDotText[] = "км.";
constexpr char kDrainText[] = "Слив топлива, л:";
constexpr char kFillText[] = "Заправка топлива, л:";

// Pads to two digits but never cuts: 5 becomes "05", 123 stays "123".
QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

QString u(const char* s) { return QString::fromUtf8(s); }

// Without a control point the position appears only if uncontrolled coordinates are switched on,
// and then without the distance in brackets.
QString positionPart(const HintPointValues& v, const HintTextContext& ctx)
{
    if (!ctx.infoCoords || !(v.controlPoint || ctx.showUncontrolledCoords))
        return QString();
    QString s = v.fix.contr;
    if (v.controlPoint)
        s += QStringLiteral(" (") + NumText(okr(v.fix.lcontr)) + restr(kMetreShortText)
             + QLatin1Char(')');
    return s + QLatin1Char(' ');
}

QString speedPart(const HintPointValues& v, const HintTextContext& ctx)
{
    const double f = ctx.speedInKmh ? 1.852 : 1.0;
    const QString unit = ctx.speedInKmh ? restr(kKmhText) : restr(kMphText);
    return restr(kSpeedText) + QString::number(Round(double(v.fix.speed) * f)) + QLatin1Char(' ') + unit
           + QStringLiteral("  ");
}

QString heightPart(const HintPointValues& v)
{
    return restr(kHeightText) + QString::number(v.fix.height) + restr(kMetreText);
}

QString satellitesPart(const HintPointValues& v, const HintTextContext& ctx)
{
    // A count of zero or less is left out instead of being shown as 0.
    if (!ctx.infoSatellites || v.fix.satellite <= 0)
        return QString();
    return restr(kSatellitesText) + QString::number(v.fix.satellite) + QStringLiteral("  ");
}

QString ignitionPart(const HintPointValues& v, const HintTextContext& ctx)
{
    if (!ctx.infoIgnition)
        return QString();
    // A `starter` of 0 reads as ignition on and any other value as off, the reverse of `online`
    // below, where 0 is Offline.
    return restr(kIgnitionText) + (v.fix.starter == 0 ? restr(kIgnitionOnText) : restr(kIgnitionOffText))
           + QStringLiteral("  ");
}

QString onlinePart(const HintPointValues& v, const HintTextContext& ctx)
{
    if (!ctx.infoOnlineStatus)
        return QString();
    return QStringLiteral("(") + (v.fix.online == 0 ? QStringLiteral("Offline") : QStringLiteral("Online"))
           + QLatin1Char(')');
}

// Splits a single day count into the two arguments of `local`: 45000.75 becomes day 45000 and time
// 0.75. With floor the fraction is not negative even for a moment before day zero.
double localMoment(double stored, const HintTextContext& ctx)
{
    return ctx.local(std::floor(stored), stored - std::floor(stored));
}

// Only the end and the duration are stored, so the start is their difference, which makes the
// duration a number of days. Start and end each get their own seasonal correction, while the
// printed duration is the stored one, so it need not equal the gap between the two printed times.
QString standstillText(int title, const HintStandstill& s, const HintTextContext& ctx)
{
    const double end = localMoment(s.end, ctx);
    const double start = localMoment(s.end - s.duration, ctx);
    return restr(title) + hintDateText(start) + QLatin1Char(' ') + hintTimeText(start)
           + QStringLiteral(" - ") + hintDateText(end) + QLatin1Char(' ') + hintTimeText(end)
           + restr(kDurationText) + SecToLen(s.duration);
}

}  // namespace

// Copies the switches but leaves simProfileId alone; a caller that wants profile numbers in track
// point hints sets it afterwards.
HintTextContext HintTextContext::fromSettings(const Settings& s, double tzOffset, double now)
{
    HintTextContext c;
    c.infoTime = s.infoTime;
    c.infoCoords = s.infoCoords;
    c.showUncontrolledCoords = s.showUncontrolledCoords;
    c.infoSpeed = s.infoSpeed;
    c.infoHeight = s.infoHeight;
    c.infoSatellites = s.infoSatellites;
    c.infoCourse = s.infoCourse;
    c.infoIgnition = s.infoIgnition;
    c.infoSimNumber = s.infoSimNumber;
    c.infoOnlineStatus = s.infoOnlineStatus;
    c.speedInKmh = s.speedInKmh;
    c.seasonalTime = s.seasonalTime;
    c.tzOffset = tzOffset;
    c.now = now;
    return c;
}

// Takes the whole day from `date` and only the fraction from `time`, then subtracts the offset,
// which is in days and so negative for zones ahead of the stored time: day 45000, time 0.5 and
// offset -0.125 give 45000.625, that is 15:00. The seasonal correction is looked up for this
// shifted moment, so the offset has to be applied first.
double HintTextContext::local(double date, double time) const
{
    const double t = std::trunc(date) + time - std::trunc(time) - tzOffset;
    return t + correct_date(t, seasonalTime, now);
}

// Gives an empty string when the day count has no valid date.
QString hintDateText(double t)
{
    int y = 0, m = 0, d = 0;
    if (!DecodeDate(t, y, m, d))
        return QString();
    return two(d) + QLatin1Char('.') + two(m) + QLatin1Char('.') + QString::number(y);
}

// Milliseconds are dropped, not rounded, so 14:03:59.900 shows as 14:03:59.
QString hintTimeText(double t)
{
    int h = 0, mi = 0, s = 0, ms = 0;
    DecodeTime(t, h, mi, s, ms);
    return two(h) + QLatin1Char(':') + two(mi) + QLatin1Char(':') + two(s);
}

// Unlike hintDateText this uses dashes and pads the year to four digits.
QString hintDateTimeText(double t)
{
    int y = 0, m = 0, d = 0;
    if (!DecodeDate(t, y, m, d))
        return QString();
    const QString date = two(d) + QLatin1Char('-') + two(m) + QLatin1Char('-')
                         + QStringLiteral("%1").arg(y, 4, 10, QLatin1Char('0'));
    int h = 0, mi = 0, s = 0, ms = 0;
    DecodeTime(t, h, mi, s, ms);
    // Exact midnight shows the date alone. Milliseconds count here, so half a second past midnight
    // still prints 00:00:00.
    if (h == 0 && mi == 0 && s == 0 && ms == 0)
        return date;
    return date + QLatin1Char(' ') + hintTimeText(t);
}

// Any system other than 1 and 2 is shown as plain GPS. The blanks around the brackets separate the
// neighbouring parts.
QString navigationSystemText(quint8 system)
{
    QString name = QStringLiteral("GPS");
    if (system == 1)
        name = restr(kGlonassText);
    else if (system == 2)
        name = QStringLiteral("GPS") + restr(kPlusGlonassText);
    return QStringLiteral(" (") + name + QStringLiteral(") ");
}

// The order of the calls is the order on screen, and as the text is cut at its end, an overlong
// line loses its last parts first.
QString trackPointHintText(const HintTrackPoint& p, const HintTextContext& ctx)
{
    const PlacedFix& f = p.fix;
    QString s;
    if (ctx.infoTime) {
        const double t = ctx.local(f.date, f.time);
        s += hintDateText(t) + QLatin1Char(' ') + hintTimeText(t) + QStringLiteral("  ");
    }
    s += navigationSystemText(f.system);
    s += positionPart(p, ctx);
    if (ctx.infoSpeed)
        s += speedPart(p, ctx);
    if (ctx.infoHeight)
        s += heightPart(p);
    s += satellitesPart(p, ctx);
    // A negative angle means there is no course to show; 0 is a real course and is printed.
    if (ctx.infoCourse && f.angle >= 0)
        s += restr(kCourseText) + QString::number(f.angle) + QChar(0x00B0) + QStringLiteral("  ");
    s += ignitionPart(p, ctx);
    if (ctx.infoSimNumber) {
        s += QStringLiteral("SIM") + QString::number(f.sim);
        // The "/ID:" piece needs both a lookup function and an answer from it; otherwise the SIM
        // number stands alone.
        if (ctx.simProfileId)
            if (const std::optional<int> id = ctx.simProfileId(p.idObj, f.sim))
                s += QStringLiteral("/ID:") + QString::number(*id);
        s += QStringLiteral("  ");
    }
    s += onlinePart(p, ctx);
    return cutHintText(s);
}

// Time, speed and height are shown here whatever their settings say; position, satellites,
// ignition and online status still follow theirs. The number must stand directly after the label
// and be followed by a blank, because vehicleNumberOfLine reads it back from there.
QString vehicleHintText(const HintVehicle& veh, bool pinned, double distanceKm,
                        const HintTextContext& ctx)
{
    const HintPointValues& v = veh;
    QString s = u(kVehicleObjectText) + QString::number(veh.idObj) + QLatin1Char(' ')
                + QLatin1Char('"') + veh.name + QLatin1Char('"') + QStringLiteral(" (")
                + veh.plate + QStringLiteral("). ");
    // `distanceKm` is read only for a pinned hint, so its value does not matter otherwise.
    if (pinned)
        s += u(kDistanceText) + NumText(okr2(1, distanceKm)) + u(kKmDotText);
    s += hintDateTimeText(ctx.local(veh.fix.date, veh.fix.time)) + QStringLiteral("  ");
    s += positionPart(v, ctx);
    s += speedPart(v, ctx);
    s += heightPart(v);
    s += satellitesPart(v, ctx);
    s += ignitionPart(v, ctx);
    s += onlinePart(v, ctx);
    return cutHintText(s);
}

QString parkingHintText(const HintStandstill& s, const HintTextContext& ctx)
{
    return cutHintText(standstillText(kParkingText, s, ctx));
}

QString stopHintText(const HintStandstill& s, const HintTextContext& ctx)
{
    return cutHintText(standstillText(kStopText, s, ctx));
}

QString fuelHintText(const HintFuelEvent& e, const HintTextContext& ctx)
{
    // A drain is an amount below zero; a fill is anything else.
    const QString title = e.amount < 0 ? u(kDrainText) : u(kFillText);
    // The sign is already told by the title, so the amount is printed without it: -12.4 reads as a
    // drain of 12.
    return cutHintText(hintDateTimeText(localMoment(e.moment, ctx)) + QLatin1Char(' ') + title
                       + QString::number(Round(std::abs(e.amount))));
}

QString photoHintText(const HintPhotoPoint& p)
{
    return cutHintText(p.name + QStringLiteral(" (") + p.snippet + QLatin1Char(')'));
}

QString halvornEventHintText(const HintHalvornEvent& e, const HintTextContext& ctx)
{
    // When the code is not known the label stays and nothing follows it but the full stop.
    const QString code = e.codeKnown ? QString::number(e.code) + QStringLiteral(" (") + e.codeName
                                           + QLatin1Char(')')
                                     : QString();
    return cutHintText(hintDateTimeText(localMoment(e.moment, ctx)) + restr(kHalvornEventText)
                       + QString::number(e.object) + QLatin1Char('/')
                       + QString::number(e.partition) + restr(kHalvornCodeText) + code
                       + QStringLiteral(". ") + e.text2 + QStringLiteral(". ") + e.text1);
}

QString halvornObjectHintText(const HintHalvornObject& o)
{
    return cutHintText(restr(kHalvornObjectText) + QString::number(o.object) + QLatin1Char('/')
                       + QString::number(o.partition) + QStringLiteral(". ") + o.text2
                       + QStringLiteral(". ") + o.text1);
}

QString selectedObjectHeader(qint32 idObj, const QString& name, const QString& plate)
{
    return cutHintText(restr(kHeaderObjectText) + QString::number(idObj) + QStringLiteral(": ")
                       + QLatin1Char('"') + name + QLatin1Char('"') + QStringLiteral(" (") + plate
                       + QLatin1Char(')'));
}

// Takes the digits between the vehicle label and the next blank, or the end of the line:
// "Объект:17 ..." gives 17. The label may stand anywhere in the line and its first occurrence
// counts. No label, or something that is not a whole number after it, gives nullopt.
std::optional<qint32> vehicleNumberOfLine(const QString& line)
{
    const QString key = u(kVehicleObjectText);
    const qsizetype at = line.indexOf(key);
    if (at < 0)
        return std::nullopt;
    const qsizetype from = at + key.size();
    const qsizetype blank = line.indexOf(QLatin1Char(' '), from);
    bool ok = false;
    const qint32 n = line.mid(from, blank < 0 ? -1 : blank - from).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

// The limit counts UTF-16 units, as QString does, and a text of exactly kHintTextMax units is kept
// whole.
QString cutHintText(const QString& text)
{
    return text.size() > kHintTextMax ? text.left(kHintTextMax) : text;
}

}  // namespace corvane
