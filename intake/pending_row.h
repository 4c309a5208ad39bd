#pragma once
// One decoded GPS message exactly as it will be written into a messages
// table, the two rules by which a decoder drops a message before it becomes
// a row, and the construction of a row from decoded values.
#include <QString>
#include <QVector>
#include <QtGlobal>

#include "data/gps_fix.h"

namespace corvane {

// Text fields keep at most their width; a longer text is cut when stored.
struct pending_row {
    QString id_obj;     // 16
    QString datetime;   // 20: receive date and time, "yyyy-mm-dd hh:mm:ss"
    QString date;       // 10: message date "yyyy-mm-dd"
    double recvTime = 0;  // receive time, day count (not stored)
    double msgTime = 0;   // message time, day count (not stored)
    QString time;       // 36: message time of day; in mode 6 "yyyy-mm-dd hh:mm:ss"
    QString lat;        // 10
    QString lon;        // 10
    QString height;     // 20
    QString speed;      // 20
    QString message;    // 3
    QString system;     // 3
    QString angle;      // 6
    QString satellite;  // 20
    QString starter;    // 1
    QString online;     // 1
    QString sim;        // 1

    bool operator==(const pending_row&) const = default;
};

using PendingRows = QVector<pending_row>;

namespace rowwidth {
inline constexpr int id_obj = 16, datetime = 20, date = 10, time = 36, lat = 10, lon = 10, height = 20,
                     speed = 20, message = 3, system = 3, angle = 6, satellite = 20, starter = 1, online = 1,
                     sim = 1;
}

// The values of one message before they become texts: its object and its
// fix, which starts as a position without coordinates, course or SIM.
struct RowValues : GpsFix {
    int idObj = 0;

    RowValues()
    {
        lat = lon = 255.0;
        message = 255;
        angle = -1;
        online = 1;
    }
};

// The full (uncut) texts of the values of a row, made once for both the
// repeat rule and the row. Coordinates are NumText, except that a value so
// small that NumText writes an exponent longer than the field is written as
// a plain decimal, so that the cut text is still a number.
struct RowTexts {
    QString idObj, lat, lon, height, speed, message, satellite, starter, system, angle, online, sim;
};
RowTexts row_texts(const RowValues& v);

// "yyyy-mm-dd hh:mm:ss" of the receive moment.
QString receive_text(double recvNow);

// Builds a row received at `recvNow` (local day count). dateTimeForm: the
// time field holds the date-time text (device records decoded in mode 6).
pending_row make_pending_row(const RowValues& v, double recvNow, bool dateTimeForm);
// The same from texts already made; recvText is receive_text(recvNow).
pending_row make_pending_row(const RowValues& v, const RowTexts& texts, double recvNow, const QString& recvText,
                             bool dateTimeForm);

// Future-time rule: msgTime lies more than 0.04166625 day (3599.99 s) after
// the current stored time (local now + tzOffset).
inline constexpr double kFutureLimitDays = 0.04166625;
bool is_future_time(double msgTime, double localNow, double tzOffset);

// Repeat rule: the values equal one of the last 21 rows (rows n-20..n of n)
// in object, message time, position, height, speed, code, satellites,
// starter, system, angle and online. Receive time, texts of dates and sim
// take no part. A stored text that was cut never equals the full new text.
inline constexpr int kRepeatLookBack = 21;
bool is_repeat(const PendingRows& rows, const RowValues& v);
bool is_repeat(const PendingRows& rows, const RowValues& v, const RowTexts& texts);

// The stored text of a value, cut to `width`.
QString cut_text(const QString& text, int width);

}  // namespace corvane
