/*
 * Turns one archived INSERT line into a sentence for the user. `decode_sql` parses the line into a
 * map from lower-case column name to value, works out the local time, and then takes one of three
 * ways by message code: a standstill with start, end and duration, a position with its readings,
 * or a device message worded by `decode_mess`. Absent columns do not stop it, since the helpers
 * fall back to defaults. No state is kept between calls.
 */
#include "monitor/archive_line_text.h"

#include "data/archive_lines.h"
#include "intake/message_texts.h"
#include "monitor/gps_point.h"
#include "monitor/point_texts.h"
#include "shell/daycount.h"
#include "shell/durations.h"
#include "shell/language.h"
#include "shell/local_time.h"
#include "shell/numtext.h"

#include <QDate>
#include <QHash>

namespace corvane {
namespace {

constexpr int kHeight = 1196, kMetres = 1197, kSpeed = 1198, kMph = 1199, kKmh = 1200;
constexpr int kSatellites = 1201, kIgnition = 1202, kIgnitionOn = 1203, kIgnitionOff = 1204;
constexpr int kParking = 1205, kStop = 1206, kDuration = 1207;

// Expects year-month-day; anything else, including an impossible date such as 2024-02-30, yields
// the computer's current date.
double storedDate(const QString& text)
{
    const QStringList ymd = text.split(QLatin1Char('-'));
    if (ymd.size() == 3) {
        bool a = false, b = false, c = false;
        const int y = ymd[0].toInt(&a), m = ymd[1].toInt(&b), d = ymd[2].toInt(&c);
        if (a && b && c && QDate::isValid(y, m, d))
            return EncodeDate(y, m, d);
    }
    const QDate today = QDate::currentDate();
    return EncodeDate(today.year(), today.month(), today.day());
}

// Seconds are read as a fraction and cut, so "12:30:45.7" gives 12:30:45. A text without exactly
// three parts, or with a part out of range, counts as midnight.
double storedTime(const QString& text)
{
    const QStringList hms = text.split(QLatin1Char(':'));
    if (hms.size() != 3)
        return 0;
    const int h = hms[0].toInt(), m = hms[1].toInt(), s = int(hms[2].toDouble());
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59)
        return 0;
    return EncodeTime(h, m, s, 0);
}

QString statusText(qint64 online)
{
    return online == 0 ? QStringLiteral("Offline") : online == 1 ? QStringLiteral("Online") : QString();
}

}  // namespace

QString decode_sql(const QString& line, const ArchiveTextContext& ctx)
{
    if (!line.contains(QStringLiteral("VALUES (")))
        return QString();
    ArchiveLine parsed;
    if (!parseArchiveLine(line.trimmed(), &parsed))
        return QString();
    QHash<QString, QString> v;
    for (int i = 0; i < parsed.columns.size(); ++i)
        v.insert(parsed.columns[i].toLower(), parsed.values[i]);
    // A missing column reads as an empty text and so as 0. Whole numbers go through double as
    // well, so that "12.0" gives 12 where a direct integer conversion would fail.
    const auto number = [&v](const char* name) { return v.value(QString::fromLatin1(name)).toDouble(); };
    const auto integer = [&v](const char* name) {
        return qint64(v.value(QString::fromLatin1(name)).toDouble());
    };

    double stored = 0;
    if (v.contains(QStringLiteral("mtime"))) {
        // The blank parts date from time; without a second part `value(1)` is empty and the time
        // becomes midnight.
        const QStringList parts = v.value(QStringLiteral("mtime")).split(QLatin1Char(' '));
        stored = storedDate(parts.value(0)) + storedTime(parts.value(1));
    } else {
        stored = storedDate(v.value(QStringLiteral("date"))) + storedTime(v.value(QStringLiteral("time")));
    }
    const double local = storedToLocal(stored, ctx.tzOffset, ctx.seasonalTime);
    const qint64 idObj = integer("id_obj");
    const QString head = QString::number(idObj) + QStringLiteral(": ") + DateTimeToStr(local);
    const int code = int(integer("message"));
    const double lcontr = number("lcontr");

    if (code == 253 || code == 254) {
        // For these codes `lcontr` is a duration in days and the message's own time is the start:
        // 10:00 with 0.0625 ends at 11:30.
        return restr(code == 254 ? kParking : kStop) + head + QStringLiteral(" - ") + DateTimeToStr(local + lcontr)
               + restr(kDuration) + SecToLen(lcontr);
    }
    const QString status = statusText(integer("online"));
    if (code == 255) {
        const QString contr = v.value(QStringLiteral("contr"));
        QString place;
        // The stored name counts only with a positive `lcontr` and when it is not one of the two
        // placeholder texts; otherwise the coordinates are written instead.
        if (lcontr > 0 && contr != QLatin1String("-") && contr != QLatin1String("NOP"))
            place = contr;
        else
            place = coordinatesText(number("lon"), number("lat"), ctx.coordFormat);
        place.truncate(64);
        // Speeds are stored in knots: 50 becomes 92.6 and is shown as 93 km/h. The rounding comes
        // after the conversion, so its error is not multiplied.
        const double factor = ctx.speedInKmh ? 1.852 : 1.0;
        QString out = head + QStringLiteral(", ") + place;
        out += QStringLiteral(", ") + restr(kHeight) + QString::number(integer("height")) + restr(kMetres);
        out += QStringLiteral(", ") + restr(kSpeed) + QString::number(Round(number("speed") * factor))
               + QLatin1Char(' ') + restr(ctx.speedInKmh ? kKmh : kMph);
        const qint64 satellites = integer("satellite");
        if (satellites > 0)
            out += QStringLiteral(", ") + restr(kSatellites) + QString::number(satellites);
        const qint64 starter = integer("starter");
        // Zero means ignition on, so a line without a `starter` column reads as on; a value other
        // than 0 or 1 leaves only the caption.
        out += QStringLiteral(", ") + restr(kIgnition)
               + (starter == 0 ? restr(kIgnitionOn) : starter == 1 ? restr(kIgnitionOff) : QString());
        out += QStringLiteral(" (") + status + QLatin1Char(')');
        return out;
    }
    MessPoint p;
    p.idObj = int(idObj);
    p.height = integer("height");
    p.speed = integer("speed");
    p.message = code;
    p.satellite = integer("satellite");
    QString out = head + QStringLiteral(", ") + decode_mess(p, ctx.objects);
    // Here the status depends on the setting, whereas a position line carries it regardless.
    if (ctx.infoOnlineStatus)
        out += QStringLiteral(" (") + status + QLatin1Char(')');
    return out;
}

}  // namespace corvane
