#include "intake/pending_row.h"

#include "intake/day_time.h"
#include "shell/numtext.h"

namespace corvane {

QString cut_text(const QString& text, int width) { return text.size() > width ? text.left(width) : text; }

pending_row make_pending_row(const RowValues& v, double recvNow, bool dateTimeForm)
{
    pending_row r;
    r.id_obj = cut_text(QString::number(v.idObj), rowwidth::id_obj);
    r.datetime = cut_text(day_date_text(recvNow) + QLatin1Char(' ') + day_clock_text(recvNow), rowwidth::datetime);
    r.date = cut_text(day_date_text(v.msgTime), rowwidth::date);
    r.recvTime = recvNow;
    r.msgTime = v.msgTime;
    r.time = dateTimeForm ? day_date_text(v.msgTime) + QLatin1Char(' ') + day_clock_text(v.msgTime)
                          : day_clock_text(v.msgTime);
    r.time = cut_text(r.time, rowwidth::time);
    r.lat = cut_text(NumText(v.lat), rowwidth::lat);
    r.lon = cut_text(NumText(v.lon), rowwidth::lon);
    r.height = cut_text(QString::number(v.height), rowwidth::height);
    r.speed = cut_text(QString::number(v.speed), rowwidth::speed);
    r.message = cut_text(QString::number(v.message), rowwidth::message);
    r.system = cut_text(QString::number(v.system), rowwidth::system);
    r.angle = cut_text(QString::number(v.angle), rowwidth::angle);
    r.satellite = cut_text(QString::number(v.satellite), rowwidth::satellite);
    r.starter = cut_text(QString::number(v.starter), rowwidth::starter);
    r.online = cut_text(QString::number(v.online), rowwidth::online);
    r.sim = cut_text(QString::number(v.sim), rowwidth::sim);
    return r;
}

bool is_future_time(double msgTime, double localNow, double tzOffset)
{
    return msgTime - (localNow + tzOffset) > kFutureLimitDays;
}

bool is_repeat(const PendingRows& rows, const RowValues& v)
{
    const qsizetype n = rows.size();
    const qsizetype first = n > kRepeatLookBack ? n - kRepeatLookBack : 0;
    if (first >= n)
        return false;
    const QString idObj = QString::number(v.idObj);
    const QString lat = NumText(v.lat);
    const QString lon = NumText(v.lon);
    const QString height = QString::number(v.height);
    const QString speed = QString::number(v.speed);
    const QString message = QString::number(v.message);
    const QString satellite = QString::number(v.satellite);
    const QString starter = QString::number(v.starter);
    const QString system = QString::number(v.system);
    const QString angle = QString::number(v.angle);
    const QString online = QString::number(v.online);
    for (qsizetype i = first; i < n; ++i) {
        const pending_row& r = rows[i];
        if (r.msgTime == v.msgTime && r.id_obj == idObj && r.lat == lat && r.lon == lon && r.height == height
            && r.speed == speed && r.message == message && r.satellite == satellite && r.starter == starter
            && r.system == system && r.angle == angle && r.online == online)
            return true;
    }
    return false;
}

}  // namespace corvane
