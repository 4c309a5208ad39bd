/*
 * Turns a record into the strings shown in the point list, in map labels and in the car hint.
 * Stored times pass through PointTextContext::local before the date and time formatters write
 * them. The context's switches decide which parts of a position appear, and the wording comes from
 * restr by text number. In the list and the labels a stop or parking takes its own branch and
 * ignores most switches, because its lcontr is a duration in days and not a distance.
 */
#include "monitor/point_texts.h"

#include "intake/message_texts.h"
#include "shell/daycount.h"
#include "shell/durations.h"
#include "shell/language.h"
#include "shell/local_time.h"
#include "shell/numtext.h"
#include "shell/settings.h"

namespace corvane {

namespace {

// Pads to at least two digits but never cuts: 7 gives "07", 123 stays "123". The slow paths rely
// on that for unusual values.
QString two(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// The digits of `v` (0..99) at `out`, two of them.
void putTwo(QChar* out, int v)
{
    out[0] = QLatin1Char(char('0' + v / 10));
    out[1] = QLatin1Char(char('0' + v % 10));
}

// Guards putTwo, which has room for two digits only: 100 would give '0' + 10, a colon, as its
// first character.
bool twoDigits(int v)
{
    return v >= 0 && v <= 99;
}

QString onlineText(quint8 online)
{
    return online ? QStringLiteral("Online") : QStringLiteral("Offline");
}

qint64 shownSpeed(const TrackPoint& p, bool kmh)
{
    // A stored 50 becomes 92.6 and shows as 93 in km/h; otherwise the stored number is shown
    // unscaled.
    return Round(double(p.speed) * (kmh ? 1.852 : 1.0));
}

QString simText(const TrackPoint& p, const PointTextContext& ctx)
{
    QString s = QStringLiteral("SIM") + QString::number(p.sim);
    // The profile part needs both a lookup function and a found id, as in "SIM1/ID:7"; otherwise
    // "SIM1" stands alone.
    if (ctx.simProfileId) {
        if (const std::optional<int> id = ctx.simProfileId(p.id_obj, p.sim))
            s += QStringLiteral("/ID:") + QString::number(*id);
    }
    return s;
}

// The named texts of one kind of car hint.
struct HintTexts {
    int metresClose, mph, kmh, speed, height, metres, satellites, ignition, on, off;
};
// The numbers are matched to the fields by position, so their order must follow HintTexts. The two
// sets are not a fixed distance apart: this one skips 803, so 798 pairs with 809 but 804 with 814.
constexpr HintTexts kRowHint{798, 799, 800, 801, 802, 804, 805, 806, 807, 808};
constexpr HintTexts kLastKnownHint{809, 810, 811, 812, 813, 814, 815, 816, 817, 818};

}  // namespace

namespace {

// "dd-mm-yyyy" and "hh:mm:ss" written digit by digit (10 and 8 characters;
// the separators are the caller's).
void putDate(QChar* out, int d, int m, int y)
{
    putTwo(out, d);
    putTwo(out + 3, m);
    // The year goes out in halves, 2024 as 20 and 24, which is why callers limit it to 0..9999.
    putTwo(out + 6, y / 100);
    putTwo(out + 8, y % 100);
}

void putClock(QChar* out, int h, int mi, int s)
{
    putTwo(out, h);
    putTwo(out + 3, mi);
    putTwo(out + 6, s);
}

}  // namespace

QString DateToStr(double t)
{
    int y = 0, m = 0, d = 0;
    // A day count that cannot be decoded gives an empty text.
    if (!DecodeDate(t, y, m, d))
        return QString();
    // Report grids make tens of thousands of these: the usual dates are
    // written digit by digit.
    if (twoDigits(d) && twoDigits(m) && y >= 0 && y <= 9999) {
        // Filled with the separator beforehand, so putDate only has to overwrite the digit places.
        QString s(10, QLatin1Char('-'));
        putDate(s.data(), d, m, y);
        return s;
    }
    return two(d) + QLatin1Char('-') + two(m) + QLatin1Char('-') + QStringLiteral("%1").arg(y, 4, 10, QLatin1Char('0'));
}

QString TimeToStr(double t)
{
    int h = 0, mi = 0, s = 0, ms = 0;
    DecodeTime(t, h, mi, s, ms);
    if (twoDigits(h) && twoDigits(mi) && twoDigits(s)) {
        QString text(8, QLatin1Char(':'));
        putClock(text.data(), h, mi, s);
        return text;
    }
    return two(h) + QLatin1Char(':') + two(mi) + QLatin1Char(':') + two(s);
}

QString DateTimeToStr(double t)
{
    int y = 0, m = 0, d = 0;
    if (!DecodeDate(t, y, m, d))
        return QString();
    int h = 0, mi = 0, s = 0, ms = 0;
    DecodeTime(t, h, mi, s, ms);
    // Milliseconds count too: half a second past midnight still shows "00:00:00" after the date.
    if (h == 0 && mi == 0 && s == 0 && ms == 0)
        return DateToStr(t);
    // Report grids write one of these for each row: the usual moments are
    // written digit by digit into one text, decoded once.
    if (twoDigits(d) && twoDigits(m) && y >= 0 && y <= 9999 && twoDigits(h) && twoDigits(mi) && twoDigits(s)) {
        // The date takes places 0 to 9 and the clock starts at 11, so its colons fall on 13 and
        // 16; the dashes at 2 and 5 come from the fill.
        QString text(19, QLatin1Char('-'));
        QChar* out = text.data();
        putDate(out, d, m, y);
        out[10] = QLatin1Char(' ');
        out[13] = out[16] = QLatin1Char(':');
        putClock(out + 11, h, mi, s);
        return text;
    }
    return DateToStr(t) + QLatin1Char(' ') + TimeToStr(t);
}

PointTextContext PointTextContext::fromSettings(const Settings& s, double tzOffset, double now)
{
    PointTextContext c;
    // Assigning to the base part takes over all the hint fields at once; messages stays null, so
    // pointListLine uses deviceMessageText.
    static_cast<HintTextContext&>(c) = HintTextContext::fromSettings(s, tzOffset, now);
    c.coordFormat = s.coordFormat;
    return c;
}

double PointTextContext::local(double stored) const
{
    return storedToLocal(stored, tzOffset, seasonalTime, now);
}

QString deviceMessageText(const TrackPoint& p, const IntakeObjects* objects)
{
    // The decoder gets only the object, height, speed, code and satellites from the record, not
    // its time or place.
    MessPoint m;
    m.idObj = p.id_obj;
    m.height = p.height;
    m.speed = p.speed;
    m.message = p.message;
    m.satellite = p.satellite;
    return decode_mess(m, objects);
}

QString withoutCamTag(QString s)
{
    s.remove(QStringLiteral("[cam]"), Qt::CaseInsensitive);
    return s;
}

QString pointListLine(const TrackPoints& points, const TrackPoint& p, const PointTextContext& ctx,
                      int& standstillNumber)
{
    const double L = ctx.local(p.t);
    const QString timeText = DateTimeToStr(L);
    if (p.isPosition()) {
        QString line;
        // The comma depends on the text so far, so parts switched off leave no stray separator at
        // the start.
        const auto add = [&line](const QString& part) {
            if (!line.isEmpty())
                line += QStringLiteral(", ");
            line += part;
        };
        if (ctx.infoTime) {
            QString sys = QStringLiteral("GPS");
            if (p.system == 1)
                sys = restr(430);
            else if (p.system == 2)
                sys = QStringLiteral("GPS") + restr(431);
            line = timeText + QStringLiteral(" (") + sys + QStringLiteral(") ");
        }
        // A named place shows whenever coordinates are on; an unnamed one also needs
        // showUncontrolledCoords.
        if (ctx.infoCoords && (p.named || ctx.showUncontrolledCoords))
            add(withoutCamTag(points.contrText(p, ctx.coordFormat)));
        if (ctx.infoHeight)
            add(restr(434) + QString::number(p.height) + restr(435));
        if (ctx.infoSpeed)
            add(restr(436) + QString::number(shownSpeed(p, ctx.speedInKmh)) + QLatin1Char(' ')
                + (ctx.speedInKmh ? restr(433) : restr(432)));
        if (ctx.infoSatellites && p.satellite > 0)
            add(restr(437) + QString::number(p.satellite));
        if (ctx.infoCourse && p.angle >= 0)
            add(restr(438) + QString::number(p.angle) + QChar(0x00B0));
        if (ctx.infoIgnition)
            add(restr(439) + (p.starter == 0 ? restr(440) : restr(441)));
        if (ctx.infoSimNumber)
            add(simText(p, ctx));
        if (ctx.infoOnlineStatus) {
            // The status is set off by a space, not a comma, and so bypasses add.
            if (!line.isEmpty())
                line += QLatin1Char(' ');
            line += QLatin1Char('(') + onlineText(p.online) + QLatin1Char(')');
        }
        return line;
    }
    if (p.isStandstill()) {
        QString line = QLatin1Char('(') + QString::number(standstillNumber) + QStringLiteral(") ");
        // Changes the caller's variable: lines made in list order from 3 are numbered 3, 2, 1.
        --standstillNumber;
        // Both ends are day counts, so an lcontr of 0.25 puts the end six hours after the start.
        line += (p.message == kCodeParking ? restr(442) : restr(443)) + timeText + QStringLiteral(" - ")
            + DateTimeToStr(L + p.lcontr) + restr(444) + SecToLen(p.lcontr);
        const QString contr = points.contrText(p, ctx.coordFormat);
        if (!contr.isEmpty())
            line += QStringLiteral(" (") + contr + QLatin1Char(')');
        return line;
    }
    QString text = ctx.messages ? ctx.messages->messageText(p) : deviceMessageText(p);
    if (ctx.infoOnlineStatus)
        text += QStringLiteral(" (") + onlineText(p.online) + QLatin1Char(')');
    return timeText + QStringLiteral(", ") + text;
}

QString trackLabelText(const TrackPoints& points, const TrackPoint& p, const PointTextContext& ctx)
{
    if (p.isStandstill()) {
        return (p.message == kCodeStop ? restr(181) : restr(182)) + QStringLiteral(": ")
            + DateTimeToStr(ctx.local(p.t)) + QStringLiteral(" - ") + DateTimeToStr(ctx.local(p.t + p.lcontr))
            + restr(183) + SecToLen(p.lcontr);
    }
    // Most parts bring their own trailing blanks instead of commas, so a label can end in spaces.
    QString s;
    if (ctx.infoTime)
        s += DateTimeToStr(ctx.local(p.t)) + QStringLiteral("  ");
    if (ctx.infoCoords && (p.named || ctx.showUncontrolledCoords)) {
        s += points.contrText(p, ctx.coordFormat);
        // On a position lcontr is the distance to the named place, so without a name there is
        // nothing to show.
        if (p.named)
            s += QStringLiteral(" (") + NumText(okr(p.lcontr)) + restr(173);
        s += QLatin1Char(' ');
    }
    if (ctx.infoSpeed)
        s += restr(174) + QString::number(shownSpeed(p, ctx.speedInKmh)) + QLatin1Char(' ')
            + (ctx.speedInKmh ? restr(172) : restr(171)) + QStringLiteral("  ");
    if (ctx.infoHeight)
        s += restr(175) + QString::number(p.height) + restr(176);
    if (ctx.infoSatellites && p.satellite > 0)
        s += restr(177) + QString::number(p.satellite) + QStringLiteral("  ");
    if (ctx.infoIgnition)
        s += restr(178) + (p.starter == 0 ? restr(179) : restr(180)) + QStringLiteral("  ");
    if (ctx.infoSimNumber)
        s += simText(p, ctx) + QStringLiteral("  ");
    if (ctx.infoOnlineStatus)
        s += QLatin1Char('(') + onlineText(p.online) + QLatin1Char(')');
    return s;
}

QString carHintText(const QString& contr, const TrackPoint& p, int objectSatellites, CarHintSource source,
                    const PointTextContext& ctx)
{
    const HintTexts& r = source == CarHintSource::Row ? kRowHint : kLastKnownHint;
    // Judged by the text passed in, not by p.named, since contr comes separately from the record.
    const bool named = contr != QLatin1String("-") && contr != QLatin1String("NOP");
    QString s;
    if (ctx.infoTime) {
        const double L = ctx.local(p.t);
        // Joined by hand because DateTimeToStr would drop the clock at exactly midnight.
        s += DateToStr(L) + QLatin1Char(' ') + TimeToStr(L) + QStringLiteral("  ");
    }
    if (ctx.infoCoords && (named || ctx.showUncontrolledCoords)) {
        s += contr;
        if (named)
            s += QStringLiteral(" (") + NumText(okr(p.lcontr)) + restr(r.metresClose);
        s += QLatin1Char(' ');
    }
    if (ctx.infoSpeed)
        s += restr(r.speed) + QString::number(shownSpeed(p, ctx.speedInKmh)) + QLatin1Char(' ')
            + (ctx.speedInKmh ? restr(r.kmh) : restr(r.mph)) + QStringLiteral("  ");
    if (ctx.infoHeight)
        s += restr(r.height) + QString::number(p.height) + restr(r.metres);
    // The object's count decides whether the part appears, but the number printed is the record's
    // own.
    if (ctx.infoSatellites && objectSatellites > 2)
        s += restr(r.satellites) + QString::number(p.satellite) + QStringLiteral("  ");
    // A starter of 0 means ignition on; any other value picks the off text.
    if (ctx.infoIgnition)
        s += restr(r.ignition) + (p.starter == 0 ? restr(r.on) : restr(r.off)) + QStringLiteral("  ");
    if (ctx.infoOnlineStatus)
        s += QLatin1Char('(') + onlineText(p.online) + QLatin1Char(')');
    return s;
}

}  // namespace corvane
