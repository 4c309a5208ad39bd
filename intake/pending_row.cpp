/*
 * Formats decoded GPS values as text rows and tests whether a message lies too far ahead or was
 * already queued. A value passes through two stages: row_texts makes the full texts, which
 * is_repeat compares as they are, and make_pending_row then cuts them to the field widths. The
 * functions keep no state, so the caller owns the row list and applies both tests before it builds
 * and appends a row.
 */
#include "intake/pending_row.h"

#include "intake/day_time.h"
#include "shell/numtext.h"

namespace corvane {

// Cuts without rounding: "-122.4194155" at width 10 becomes "-122.41941".
QString cut_text(const QString& text, int width) { return text.size() > width ? text.left(width) : text; }

namespace {

// The number text of a coordinate. A tiny magnitude comes in exponent form
// ("1.2345678E-7"), which the field's cut would turn into no number at all
// ("1.2345678E") and make the whole INSERT fail: such a value is written
// as a plain decimal instead, whose cut is still the value to the width.
QString coordinate_text(double v, int width)
{
    // An exponent alone is no reason to reformat: "1E-7" fits the field and stays as it is.
    const QString text = NumText(v);
    if (text.size() <= width || !text.contains(QLatin1Char('E')))
        return text;
    // For 1.2345678E-7 the 17 decimals shrink to "0.00000012345678" once the zeros are trimmed,
    // and the later cut to 10 gives "0.00000012". The loop stops at the decimal point at the
    // latest.
    QString plain = QString::number(v, 'f', 17);
    while (plain.endsWith(QLatin1Char('0')))
        plain.chop(1);
    // A magnitude that rounds to zero at 17 decimals is trimmed down to "0.", so the point has to
    // go too.
    if (plain.endsWith(QLatin1Char('.')))
        plain.chop(1);
    return plain;
}

}  // namespace

RowTexts row_texts(const RowValues& v)
{
    RowTexts t;
    t.idObj = QString::number(v.idObj);
    // The width only selects the notation here; the text may still be longer than the field.
    t.lat = coordinate_text(v.lat, rowwidth::lat);
    t.lon = coordinate_text(v.lon, rowwidth::lon);
    t.height = QString::number(v.height);
    t.speed = QString::number(v.speed);
    t.message = QString::number(v.message);
    t.satellite = QString::number(v.satellite);
    t.starter = QString::number(v.starter);
    t.system = QString::number(v.system);
    t.angle = QString::number(v.angle);
    t.online = QString::number(v.online);
    t.sim = QString::number(v.sim);
    return t;
}

QString receive_text(double recvNow)
{
    return day_date_text(recvNow) + QLatin1Char(' ') + day_clock_text(recvNow);
}

pending_row make_pending_row(const RowValues& v, double recvNow, bool dateTimeForm)
{
    return make_pending_row(v, row_texts(v), recvNow, receive_text(recvNow), dateTimeForm);
}

// `t` must be made from the same `v`: the message time is read from `v`, the other fields from
// `t`, and a mismatch would go unnoticed.
pending_row make_pending_row(const RowValues& v, const RowTexts& t, double recvNow, const QString& recvText,
                             bool dateTimeForm)
{
    pending_row r;
    r.id_obj = cut_text(t.idObj, rowwidth::id_obj);
    r.datetime = cut_text(recvText, rowwidth::datetime);
    const double msgTime = v.moment();
    const QString date = day_date_text(msgTime);
    r.date = cut_text(date, rowwidth::date);
    r.recvTime = recvNow;
    // Kept as the exact number, because is_repeat compares it with ==.
    r.msgTime = msgTime;
    r.time = cut_text(dateTimeForm ? date + QLatin1Char(' ') + day_clock_text(msgTime) : day_clock_text(msgTime),
                      rowwidth::time);
    r.lat = cut_text(t.lat, rowwidth::lat);
    r.lon = cut_text(t.lon, rowwidth::lon);
    r.height = cut_text(t.height, rowwidth::height);
    r.speed = cut_text(t.speed, rowwidth::speed);
    r.message = cut_text(t.message, rowwidth::message);
    r.system = cut_text(t.system, rowwidth::system);
    r.angle = cut_text(t.angle, rowwidth::angle);
    r.satellite = cut_text(t.satellite, rowwidth::satellite);
    r.starter = cut_text(t.starter, rowwidth::starter);
    r.online = cut_text(t.online, rowwidth::online);
    r.sim = cut_text(t.sim, rowwidth::sim);
    return r;
}

bool is_future_time(double msgTime, double localNow, double tzOffset)
{
    // The limit itself still passes. With localNow 100.0 and tzOffset 0, 100.04 is accepted and
    // 100.05 is in the future.
    return msgTime - (localNow + tzOffset) > kFutureLimitDays;
}

bool is_repeat(const PendingRows& rows, const RowValues& v) { return is_repeat(rows, v, row_texts(v)); }

bool is_repeat(const PendingRows& rows, const RowValues& v, const RowTexts& t)
{
    const qsizetype n = rows.size();
    // With 30 rows the scan covers indexes 9 to 29; with 21 or fewer it covers them all, and an
    // empty list gives false.
    const qsizetype first = n > kRepeatLookBack ? n - kRepeatLookBack : 0;
    const double msgTime = v.moment();
    for (qsizetype i = first; i < n; ++i) {
        const pending_row& r = rows[i];
        if (r.msgTime == msgTime && r.id_obj == t.idObj && r.lat == t.lat && r.lon == t.lon && r.height == t.height
            && r.speed == t.speed && r.message == t.message && r.satellite == t.satellite && r.starter == t.starter
            && r.system == t.system && r.angle == t.angle && r.online == t.online)
            return true;
    }
    return false;
}

}  // namespace corvane
