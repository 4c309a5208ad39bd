/*
 * Turns NMEA sentences into panel texts and position rows. NmeaLineBuffer cuts a byte stream into
 * lines; NmeaReceiver::handleLine takes RMC and GGA lines, updates state_ through rmc or gga and,
 * when a row is due, has makeStore build it. Date and speed come from RMC, satellites and height
 * from GGA. A fix becomes valid when an RMC and a GGA agree in time, latitude and longitude, in
 * either order; pendingRmc_ holds an RMC that waits for its GGA. nmea_window_entry words a stored
 * row for the messages window.
 */
#include "intake/nmea.h"

#include "intake/day_time.h"
#include "shell/language.h"
#include "shell/numtext.h"

#include <cmath>

namespace corvane {

namespace {

constexpr double kKmPerKnot = 1.852;
constexpr double kSecondsPerDay = 86400.0;

// A missing field reads as empty text, so a short sentence fails in parsing instead of indexing
// past the end.
QString field(const NMEADataArray& f, int i) { return i < f.size() ? f[i] : QString(); }

// Accepts ASCII 0 to 9 only, and writes *out only on success.
bool digits(const QString& s, int from, int count, int* out)
{
    if (s.size() < from + count)
        return false;
    int v = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + int(c - u'0');
    }
    *out = v;
    return true;
}

// "hhmmss" with any fraction of a second, which is not read.
bool parseTime(const QString& s, double* dayFraction)
{
    int h = 0, m = 0, sec = 0;
    if (!digits(s, 0, 2, &h) || !digits(s, 2, 2, &m) || !digits(s, 4, 2, &sec))
        return false;
    // The date is just a carrier, since only the fraction of the day is kept: 123519 gives 45319 /
    // 86400 = 0.52453.
    double t = 0;
    if (!encode_day_time(2000, 1, 1, h, m, sec, &t))
        return false;
    *dayFraction = t - std::floor(t);
    return true;
}

// "ddmmyy", the year in this century.
bool parseDate(const QString& s, double* day)
{
    int d = 0, m = 0, y = 0;
    if (!digits(s, 0, 2, &d) || !digits(s, 2, 2, &m) || !digits(s, 4, 2, &y))
        return false;
    return encode_day_time(2000 + y, m, d, 0, 0, 0, day);
}

// Degrees from the first `degreeDigits` characters, minutes from the rest;
// negative unless the hemisphere is `positive`.
bool parseCoordinate(const QString& value, const QString& hemisphere, int degreeDigits, QChar positive,
                     double* out)
{
    int degrees = 0;
    if (!digits(value, 0, degreeDigits, &degrees))
        return false;
    bool ok = false;
    const double minutes = parseDouble(value.mid(degreeDigits), &ok);
    if (!ok)
        return false;
    // For 4807.038 with two degree digits this is 48 + 7.038 / 60 = 48.1173; longitudes use three
    // degree digits.
    const double v = degrees + minutes / 60.0;
    *out = hemisphere.toUpper() == QString(positive) ? v : -v;
    return true;
}

}  // namespace

void TrimNMEA(QString& line)
{
    qsizetype start = line.indexOf(QLatin1Char('$'));
    if (start < 0)
        start = line.indexOf(QLatin1Char('!'));
    if (start >= 0)
        line.remove(0, start + 1);
    // Cutting at the star keeps the checksum out of the last field.
    const qsizetype star = line.indexOf(QLatin1Char('*'));
    if (star >= 0)
        line.truncate(star);
}

NMEADataArray ParseNMEA(const QString& line)
{
    QString body = line;
    TrimNMEA(body);
    // Empty fields are kept, so the positions hold. Field 0 is the sentence name, which is why rmc
    // and gga start reading at 1.
    return body.split(QLatin1Char(','));
}

// Bytes may arrive split anywhere: a tail without a line feed waits in pending_ for the next call.
// The overflow flag is only ever set here, so the caller has to clear it.
QStringList NmeaLineBuffer::feed(const QByteArray& bytes, bool* overflowed)
{
    QStringList lines;
    pending_.append(bytes);
    qsizetype from = 0;
    for (;;) {
        const qsizetype lf = pending_.indexOf('\n', from);
        if (lf < 0)
            break;
        qsizetype end = lf;
        // The end > from test keeps an empty line from looking at the byte before its own start.
        if (end > from && pending_[end - 1] == '\r')
            --end;
        if (end - from <= kMaxLine)
            lines << QString::fromLatin1(pending_.constData() + from, end - from);
        else if (overflowed)
            *overflowed = true;
        from = lf + 1;
    }
    pending_.remove(0, from);
    // Bounds the buffer when no line feed arrives; without it pending_ would grow with the input.
    if (pending_.size() > kMaxLine) {
        pending_.clear();
        if (overflowed)
            *overflowed = true;
    }
    return lines;
}

// 22.4 knots x 1.852 = 41.48, shown as 41.
int NmeaState::kmh() const { return int(Round(knots * kKmPerKnot)); }

void NmeaReceiver::reset()
{
    state_ = {};
    stored_ = {};
    ggaSeen_ = false;
    pendingRmc_.reset();
}

bool NmeaReceiver::rmc(const NMEADataArray& f)
{
    double time = 0;
    if (!parseTime(field(f, 1), &time))
        return false;
    const QString status = field(f, 2).toUpper();
    if (status == QLatin1String("V")) {
        // No fix: the receiver's clock still stamps the row of code 118.
        state_.noFix = true;
        state_.fixTime = time;
        // An unreadable date does not reject the sentence; the previous fixDate stays.
        double day = 0;
        if (parseDate(field(f, 9), &day))
            state_.fixDate = day;
        return true;
    }
    double day = 0;
    if (!parseDate(field(f, 9), &day))
        return false;
    // Stored before the coordinates are checked, so the date is kept even if they fail. GGA has no
    // date of its own.
    state_.fixDate = day;
    double lat = 0, lon = 0;
    if (!parseCoordinate(field(f, 3), field(f, 4), 2, QLatin1Char('N'), &lat)
        || !parseCoordinate(field(f, 5), field(f, 6), 3, QLatin1Char('E'), &lon))
        return false;
    bool ok = false;
    const double knots = parseDouble(field(f, 7), &ok);
    // An unreadable speed counts as 0 and does not reject the sentence.
    state_.knots = ok ? knots : 0;
    if (status != QLatin1String("A"))
        return true;
    // Exact comparison works because both sentences go through the same parsing, and okr is
    // applied only after the match. ggaSeen_ keeps the starting values of state_ from passing for
    // a GGA.
    if (ggaSeen_ && time == state_.fixTime && lat == state_.lat && lon == state_.lon) {
        state_.lat = okr(state_.lat);
        state_.lon = okr(state_.lon);
        state_.valid = true;
        state_.noFix = false;
        pendingRmc_.reset();
    } else {
        pendingRmc_ = RmcFix{time, lat, lon};  // its GGA comes after it
    }
    return true;
}

bool NmeaReceiver::gga(const NMEADataArray& f)
{
    // Cleared first, so a GGA that fails halfway leaves no valid fix; the fields read before the
    // failure stay in state_.
    state_.valid = false;
    double time = 0;
    if (!parseTime(field(f, 1), &time))
        return false;
    state_.fixTime = time;
    double lat = 0, lon = 0;
    if (!parseCoordinate(field(f, 2), field(f, 3), 2, QLatin1Char('N'), &lat))
        return false;
    state_.lat = lat;
    if (!parseCoordinate(field(f, 4), field(f, 5), 3, QLatin1Char('E'), &lon))
        return false;
    state_.lon = lon;
    bool ok = false;
    const int satellites = field(f, 7).toInt(&ok);
    if (!ok)
        return false;
    state_.satellites = satellites;
    const double height = parseDouble(field(f, 9), &ok);
    if (!ok)
        return false;
    state_.height = int(Round(height));
    state_.noFix = false;
    ggaSeen_ = true;
    // The RMC came first. The unrounded values are compared here, and only then does state_ take
    // the rounded ones.
    if (pendingRmc_ && pendingRmc_->time == time && pendingRmc_->lat == lat && pendingRmc_->lon == lon) {
        state_.lat = okr(lat);
        state_.lon = okr(lon);
        state_.valid = true;
        pendingRmc_.reset();
    }
    return true;
}

NmeaPanel NmeaReceiver::panel() const
{
    NmeaPanel p;
    p.lines[0] = restr(821) + day_display_text(state_.fixDate).left(10) + restr(822)
        + day_clock_text(state_.fixTime) + restr(823);
    if (state_.valid) {
        p.lines[1] = restr(824) + NumText(state_.lat) + restr(825) + NumText(state_.lon);
        p.lines[2] = restr(826) + QString::number(state_.height) + restr(827);
        p.lines[3] = restr(828) + QString::number(state_.kmh()) + restr(829);
        p.lines[4] = restr(830) + QString::number(state_.satellites);
    }
    // This comes second because a V sentence leaves valid as it was; no fix then overrides the
    // position lines.
    if (state_.noFix) {
        p.lines[1] = restr(831);
        p.lines[2].clear();
        p.lines[3].clear();
        p.lines[4].clear();
    }
    return p;
}

NmeaStore NmeaReceiver::makeStore(int idObj, double recvNow)
{
    NmeaStore s;
    s.code = state_.noFix ? 118 : 255;
    if (state_.noFix) {
        // Written to state_ as well as to the row, so a later RMC no longer matches the position
        // of the old GGA.
        state_.lat = state_.lon = 255.0;
        state_.height = 0;
        state_.knots = 0;
        state_.satellites = 0;
    }
    pending_row& r = s.row;
    const double moment = state_.moment();
    r.id_obj = QString::number(idObj);
    r.date = day_date_text(moment);
    r.time = day_clock_text(moment);
    r.datetime = r.date + QLatin1Char(' ') + r.time;
    r.recvTime = recvNow;
    r.msgTime = moment;
    r.lat = NumText(state_.lat);
    r.lon = NumText(state_.lon);
    r.height = QString::number(state_.height);
    // The row carries knots while the panel shows km/h: 22.4 knots is stored as 22.
    r.speed = QString::number(Round(state_.knots));
    r.message = QString::number(s.code);
    r.satellite = QString::number(state_.satellites);
    r.system = r.angle = r.starter = r.sim = QStringLiteral("0");
    r.online = QStringLiteral("1");
    return s;
}

NmeaReceiver::Outcome NmeaReceiver::handleLine(const QString& line, int idObj, double recvNow)
{
    Outcome out;
    if (!line.startsWith(QLatin1Char('$')) || line.size() < 6)
        return out;
    // Skips the dollar sign and the two talker letters, so $GPRMC and $GNRMC both give RMC.
    const QStringView kind = QStringView(line).mid(3, 3);
    if (kind == u"RMC")
        out.sentence = Line::Rmc;
    else if (kind == u"GGA")
        out.sentence = Line::Gga;
    else
        return out;
    const NMEADataArray f = ParseNMEA(line);
    out.parsed = out.sentence == Line::Rmc ? rmc(f) : gga(f);
    if (!out.parsed || !(state_.valid || state_.noFix))
        return out;
    out.panel = panel();
    // Without an object the panel is still updated, but no row is made.
    if (idObj <= 0)
        return out;
    // Rounding to whole seconds keeps floating-point error in the day counts from turning 10
    // seconds into 9.99 and missing the period. With fabs, a clock that steps back counts too.
    const qint64 apart = Round(std::fabs(stored_.moment() - state_.moment()) * kSecondsPerDay);
    // A change of validity is stored at once, without waiting for the period. stored_ is not
    // updated here, so a row stays due until it is.
    if (state_.valid != stored_.valid || apart >= period_) {
        out.store = makeStore(idObj, recvNow);
        out.panel = panel();
    }
    return out;
}

mess_auto nmea_window_entry(const NmeaStore& s, double tzOffset)
{
    mess_auto e;
    // Only the zone shift is applied here, with no daylight-saving correction.
    e.msgTime = s.row.msgTime - tzOffset;
    e.recvTime = s.row.recvTime;
    e.idObj = s.row.id_obj.toInt();
    if (s.code == 118) {
        e.text = restr(832);
    } else {
        const double lat = parseDouble(s.row.lat);
        const double lon = parseDouble(s.row.lon);
        // The letter replaces the sign, so -33.5 reads S33.5. The fixed key=On agrees with the
        // starter value 0 that makeStore writes.
        e.text = QLatin1Char(' ') + QLatin1String(lat >= 0 ? "N" : "S") + NumText(std::fabs(lat))
            + QLatin1Char(' ') + QLatin1String(lon >= 0 ? "E" : "W") + NumText(std::fabs(lon))
            + QStringLiteral(" alt=") + s.row.height + QStringLiteral(" sp=") + s.row.speed
            + QStringLiteral(" sat=") + s.row.satellite + QStringLiteral(" key=On");
    }
    e.text += QStringLiteral(" (Online)");
    return e;
}

}  // namespace corvane
