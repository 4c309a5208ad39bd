/*
 * Turns one packet of a tracking device into pending rows and into the live state of the objects
 * it names. packet_kind recognises the form by its framing bytes, and Decoder::run hands the
 * packet to the matching reader: variable records, two text forms, or fixed records of 16 or 17
 * bytes. Fixed records pass through checks for validity, future time and repeats before they are
 * stored; the other forms append their rows directly. DownloadState carries values from one packet
 * to the next, such as the last variable position and the SIM flag, so packets must be decoded in
 * the order they arrived.
 */
#include "intake/packet_decoder.h"

#include <QStringList>
#include <cmath>
#include <cstring>

#include "intake/device_record.h"
#include "intake/intake_objects.h"
#include "intake/message_texts.h"
#include "intake/text_split.h"
#include "shell/cp1251.h"
#include "shell/numtext.h"

namespace corvane {

namespace {

constexpr int kCarPictureSetStarter = 12;  // picture set whose objects read a stop as starter 1
constexpr double kDay2007 = 39083.0;       // 2007-01-01 00:00 as a day count

int byteAt(const QByteArray& p, qsizetype i)
{
    // An index outside the packet gives -1, which equals no byte. The framing tests can therefore
    // ask for positions counted from the end without checking the length first.
    return i >= 0 && i < p.size() ? int(quint8(p[i])) : -1;
}

quint32 be32(const QByteArray& p, qsizetype i)
{
    // Has no bounds check: the caller makes sure that the bytes i to i+3 exist. The casts to
    // quint8 keep bytes from 0x80 up from spreading their sign over the higher bits.
    return quint32(quint8(p[i])) << 24 | quint32(quint8(p[i + 1])) << 16 | quint32(quint8(p[i + 2])) << 8
        | quint32(quint8(p[i + 3]));
}

float beFloat(const QByteArray& p, qsizetype i)
{
    const quint32 bits = be32(p, i);
    float f;
    // Copies the bit pattern, since reading the integer through a float pointer is undefined in
    // C++. The bytes 42 28 00 00 give 42.0.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The live position update: the fix of a message becomes the object's last
// position, a position (code 255) at no control point. binary: the binary
// paths also set the navigation system, angle and SIM flag; the text paths
// leave them as they were.
void set_live_position(LiveObjectState& live, const GpsFix& f, bool binary)
{
    LivePosition& p = live.pos;
    // Must be a copy taken before the assignment below, which overwrites the three values that the
    // text paths restore.
    const GpsFix before = p.fix();
    p.fix() = f;
    p.message = 255;
    if (!binary) {
        p.system = before.system;
        p.angle = before.angle;
        p.sim = before.sim;
    }
    p.contr = QStringLiteral("NOP");
    p.contrFlag = false;
    p.lcontr = 0;
}

// A text field, empty when the line has fewer fields.
QString textField(const QStringList& f, int i) { return i < f.size() ? f[i] : QString(); }

bool two_digits(const QString& s, qsizetype at, int* out)
{
    // isDigit also accepts digits of other scripts; the comparison with '9' leaves just 0 to 9,
    // for which the subtraction below is right.
    if (at + 2 > s.size() || !s[at].isDigit() || !s[at + 1].isDigit() || s[at].unicode() > '9'
        || s[at + 1].unicode() > '9')
        return false;
    *out = (s[at].unicode() - '0') * 10 + (s[at + 1].unicode() - '0');
    return true;
}

// Date "ddmmyy" and time "hhmmss" (more characters after them are ignored).
bool text_time(const QString& date, const QString& time, double* out)
{
    // The two-digit year is always counted from 2000: "150324" with "101530" is 15 March 2024,
    // 10:15:30.
    int d, m, y, h, n, s;
    if (!two_digits(date, 0, &d) || !two_digits(date, 2, &m) || !two_digits(date, 4, &y))
        return false;
    if (!two_digits(time, 0, &h) || !two_digits(time, 2, &n) || !two_digits(time, 4, &s))
        return false;
    return encode_day_time(2000 + y, m, d, h, n, s, out);
}

// A coordinate: hemisphere letter, `degDigits` digits of degrees, minutes
// with decimals. Negative unless the letter (upper-cased) is `positive`.
bool text_coordinate(const QString& f, int degDigits, QChar positive, double* out)
{
    // Asks for the letter, all degree digits and at least one character of minutes, so the
    // accesses below stay inside the text.
    if (f.size() < 1 + degDigits + 1)
        return false;
    bool ok = false;
    const QString degText = f.mid(1, degDigits);
    for (QChar c : degText)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    const int deg = degText.toInt(&ok);
    if (!ok)
        return false;
    const double minutes = parseDouble(f.mid(1 + degDigits), &ok);
    if (!ok)
        return false;
    // With three degree digits "E03730.5" is 37 + 30.5 / 60 = 37.50833; the same digits behind a
    // "W" give -37.50833.
    double v = deg + minutes / 60.0;
    if (f[0].toUpper() != positive)
        v = -v;
    *out = v;
    return true;
}

// One decoded text line, before the row is appended.
struct TextLine {
    double msgTime = 0;
    double lat = 0;
    double lon = 0;
    qint64 height = 0;
    qint64 speed = 0;
    qint64 satellites = 0;
    int angle = 0;
    bool alarm = false;
    // Starts as true and is only ever cleared, so a single unreadable field is enough to make the
    // line one without position.
    bool hasPosition = true;
};

// Expects four fields in a row: longitude, latitude, height, speed. An unreadable one stays 0 and
// clears hasPosition, but the others are still read and go into the row.
void read_text_position(const QStringList& f, int lonField, TextLine& t)
{
    double v;
    if (text_coordinate(textField(f, lonField), 3, QLatin1Char('E'), &v))
        t.lon = v;
    else
        t.hasPosition = false;
    if (text_coordinate(textField(f, lonField + 1), 2, QLatin1Char('N'), &v))
        t.lat = v;
    else
        t.hasPosition = false;
    bool ok = false;
    double x = parseDouble(textField(f, lonField + 2), &ok);
    t.height = ok ? Round(x) : 0;
    if (!ok)
        t.hasPosition = false;
    x = parseDouble(textField(f, lonField + 3), &ok);
    t.speed = ok ? Round(x) : 0;
    if (!ok)
        t.hasPosition = false;
}

// Lives for a single packet and holds only references, so packet, rows, state and context must
// outlive it. What has to last longer belongs in DownloadState.
class Decoder {
public:
    Decoder(QByteArray& packet, PendingRows& rows, DownloadState& state, const IntakeContext& ctx)
        : m_p(packet), m_rows(rows), m_state(state), m_ctx(ctx)
    {
    }

    void run()
    {
        switch (packet_kind(m_p)) {
        case PacketKind::Var: var_packet(); break;
        case PacketKind::TextDollar: text_dollar(); break;
        case PacketKind::TextGS: text_gs(); break;
        case PacketKind::Records17: records(false); break;
        case PacketKind::Records16: records(true); break;
        case PacketKind::None: break;
        }
    }

private:
    // The context may supply its own clock; without one the local time is used.
    double now() const { return m_ctx.now ? m_ctx.now() : local_now_days(); }
    bool mode6() const { return perObjectTables(m_ctx.dataSource); }

    // Without an object list this is -1, like an unknown object. The methods below touch
    // m_ctx.objects only behind an index of 0 or more, and that is what protects them from a null
    // pointer.
    int object_index(int idObj) const { return m_ctx.objects ? m_ctx.objects->ind_from_id_obj(idObj) : -1; }

    void append(const RowValues& v, bool dateTimeForm = false)
    {
        m_rows.append(make_pending_row(v, now(), dateTimeForm));
    }

    // Rows without position (steps 5 and 6 of the variable packet and the
    // "GS" form) and the alarm's second row.
    void append_with_alarm(RowValues v, bool hasPosition, bool alarm)
    {
        // Without a position there is a single row, and its code tells the cases apart: 91 with an
        // alarm, 118 without.
        if (!hasPosition)
            v.message = alarm ? 91 : 118;
        append(v);
        // An alarm with a position needs a row of its own, since the first one keeps its position
        // code. It has the same object and time, and zeros for the position. Either way an alarm
        // yields exactly one row with code 91.
        if (alarm && hasPosition) {
            RowValues a;
            a.idObj = v.idObj;
            a.date = v.date;
            a.time = v.time;
            a.message = 91;
            a.lat = 0;
            a.lon = 0;
            a.height = 0;
            a.speed = 0;
            a.system = 0;
            a.angle = 0;
            a.satellite = 0;
            a.starter = 0;
            a.sim = 0;
            a.online = 1;
            append(a);
        }
    }

    void var_packet()
    {
        const qsizetype L = m_p.size();
        const int n = byteAt(m_p, 5);
        // The record count in byte 5 is repeated in the third byte from the end; a packet where
        // the two differ is dropped whole.
        if (L < 8 || n < 0 || byteAt(m_p, L - 3) != n)
            return;
        // High byte first: 01 2C is object 300.
        const int idObj = byteAt(m_p, 2) << 8 | byteAt(m_p, 3);
        const qsizetype end = L - 3;  // records lie before the repeated count
        qsizetype p = 6;
        for (int k = 0; k < n; ++k) {
            // A record that runs past the end stops the packet, here and at the checks below. Rows
            // of the records before it stay appended.
            if (p + 5 > end)
                return;
            // The top two bits hold the alarm mark and the other 30 the seconds since 2007.
            // 0x80015180 has the top bits 2, an alarm, and 86400 seconds, which gives day 39084.0,
            // one day after the start.
            const quint32 word = be32(m_p, p);
            const bool alarm = (word >> 30) == 2;
            const double msgTime = kDay2007 + double(word & 0x3fffffff) / 86400.0;
            const int flags = byteAt(m_p, p + 4);
            p += 5;
            // Without this flag the record carries no position part, and its row repeats the
            // values kept in m_state, even those from an earlier packet.
            if (flags & 1) {
                if (p + 1 > end)
                    return;
                const int mask = byteAt(m_p, p);
                p += 1;
                // 255 stands for "no coordinate". Coordinates, height and speed start afresh in
                // each position part, while the satellite count carries over when the part leaves
                // it out.
                double lat = 255.0, lon = 255.0;
                qint64 height = 0, speed = 0, sats = m_state.varSatellites;
                // Length of the field behind each mask bit. Fields that are not used must still be
                // stepped over by their exact size, or everything after them would be read from
                // the wrong place.
                static const int sizes[8] = {8, 2, 1, 1, 1, 4, 1, 4};
                for (int bit = 0; bit < 8; ++bit) {
                    if (!(mask & (1 << bit)))
                        continue;
                    if (p + sizes[bit] > end)
                        return;
                    switch (bit) {
                    case 0:
                        lat = beFloat(m_p, p);
                        lon = beFloat(m_p, p + 4);
                        // Not a number is no position (and no text SQL takes).
                        if (!std::isfinite(lat) || !std::isfinite(lon))
                            lat = lon = 255.0;
                        break;
                    // The cast to qint16 restores the sign: FF F6 is -10.
                    case 1: height = qint16(quint16(byteAt(m_p, p) << 8 | byteAt(m_p, p + 1))); break;
                    // Dividing by 1.852 turns km/h into knots: 100 becomes 54.
                    case 3: speed = Round(byteAt(m_p, p) / 1.852); break;
                    case 4: sats = byteAt(m_p, p); break;
                    default: break;
                    }
                    p += sizes[bit];
                }
                // Stored only after the whole position part was read, so a part that is cut off
                // leaves the former values in place.
                m_state.varLat = lat;
                m_state.varLon = lon;
                m_state.varHeight = height;
                m_state.varSpeed = speed;
                m_state.varSatellites = sats;
            }
            // Up to three lists may follow, one per flag bit. Nothing in them is used; they are
            // walked through only to find where the next record starts.
            for (int bit = 1; bit <= 3; ++bit) {
                if (!(flags & (1 << bit)))
                    continue;
                if (p + 1 > end)
                    return;
                const int items = byteAt(m_p, p);
                p += 1;
                for (int i = 0; i < items; ++i) {
                    if (p + 1 > end)
                        return;
                    const int t = byteAt(m_p, p);
                    p += 1;
                    // The item's type decides how many bytes follow it: one for types 1 and 2,
                    // four for 5, two for 20 to 22, none for others.
                    p += (t == 1 || t == 2) ? 1 : t == 5 ? 4 : (t == 20 || t == 21 || t == 22) ? 2 : 0;
                }
            }
            // The step over the last item is not checked in the loop, so this catches a list that
            // reaches beyond the records.
            if (p > end)
                return;

            const int index = object_index(idObj);
            RowValues v;
            v.idObj = idObj;
            v.setMoment(msgTime);
            v.lat = m_state.varLat;
            v.lon = m_state.varLon;
            v.height = m_state.varHeight;
            v.speed = m_state.varSpeed;
            v.message = 255;
            v.system = 0;
            v.angle = 0;
            v.sim = 0;
            v.online = 1;
            v.starter = index >= 0 && m_ctx.objects->carPictureSet(index) == kCarPictureSetStarter && v.speed < 1;
            // Fewer than 3 satellites are stored as 0, and hasPosition below uses the same limit.
            v.satellite = m_state.varSatellites < 3 ? 0 : m_state.varSatellites;
            const bool hasPosition = m_state.varSatellites >= 3 && v.lat != 255.0 && v.lon != 255.0;
            // Takes the row by value, so a code changed in there does not show in `v`, which the
            // live update uses next.
            append_with_alarm(v, hasPosition, alarm);
            if (index >= 0 && hasPosition)
                set_live_position(m_ctx.objects->live(index), v, true);
            ++m_state.resultCounter;
        }
    }

    QString text() const
    {
        const qsizetype L = m_p.size();
        // Bytes 3 .. L-3: the first three and the last two bytes are framing.
        if (L <= 5)
            return {};
        return fromCp1251(m_p.constData() + 3, L - 5);
    }

    // Rows of one text line once its values are known.
    void append_text_row(int index, const TextLine& t, bool gsForm)
    {
        RowValues v;
        v.setMoment(t.msgTime);
        v.lat = t.lat;
        v.lon = t.lon;
        v.height = t.height;
        v.speed = t.speed;
        v.message = 255;
        v.system = 0;
        // Only the "GS" form carries an angle.
        v.angle = gsForm ? t.angle : 0;
        v.sim = 0;
        v.satellite = t.satellites;
        v.online = 1;
        v.starter = m_ctx.objects->carPictureSet(index) == kCarPictureSetStarter && v.speed == 0;
        // Text lines name the device by IMEI, so the object number comes from the entry that was
        // found.
        v.idObj = m_ctx.objects->idObjAt(index);
        // A satellite count of 0, which an unreadable count also becomes, means no position even
        // when the coordinates parsed.
        const bool hasPosition = t.hasPosition && t.satellites != 0;
        if (gsForm) {
            append_with_alarm(v, hasPosition, t.alarm);
        } else {
            // This form has no alarm flag, so it gives one row, with code 118 when there is no
            // position.
            if (!hasPosition)
                v.message = 118;
            append(v);
        }
        if (hasPosition)
            set_live_position(m_ctx.objects->live(index), v, false);
    }

    void text_dollar()
    {
        const QString all = text();
        QStringList lines;
        if (m_p.contains("\r\n"))
            ParseSTR(all, lines);
        else
            lines = QStringList{all};
        for (const QString& line : lines) {
            // Counts every line, also those skipped below because their IMEI is unknown.
            ++m_state.resultCounter;
            QStringList f;
            ParseTR(line, f);
            // Drops the first character of the field, which is the "$" where the packet's text
            // begins.
            const QString imei = textField(f, 0).mid(1);
            const int index = m_ctx.objects ? m_ctx.objects->ind_from_imei(imei) : -1;
            if (index < 0)
                continue;
            TextLine t;
            if (!text_time(textField(f, 3), textField(f, 4), &t.msgTime)) {
                // An unreadable date or time does not drop the line: it is stored with time 0 and
                // as a row without position.
                t.msgTime = 0;
                t.hasPosition = false;
            }
            read_text_position(f, 5, t);
            // At most two characters count, cut at a "*" because the field may run into the end
            // mark: "7*" gives 7 and "12*5A" gives 12.
            QString sat = textField(f, 10).left(2);
            const qsizetype star = sat.indexOf(QLatin1Char('*'));
            if (star >= 0)
                sat = sat.left(star);
            t.satellites = StrToIntDef(sat, 0);
            append_text_row(index, t, false);
        }
    }

    void text_gs()
    {
        ++m_state.resultCounter;
        // The letter behind "GS" selects the layout. A missing byte becomes the null character,
        // which matches none of the letters below.
        const QChar kind = QChar(byteAt(m_p, 5) < 0 ? 0 : byteAt(m_p, 5));
        QStringList f;
        ParseTR(text(), f);
        const int index = m_ctx.objects ? m_ctx.objects->ind_from_imei(textField(f, 1)) : -1;
        if (index < 0)
            return;
        TextLine t;
        // The device gives no time: the moment of reception, in stored time
        // like every other message time.
        t.msgTime = now() + m_ctx.tzOffset;
        if (kind == QLatin1Char('r') || kind == QLatin1Char('d')) {
            bool ok = false;
            const qint64 flag = parseInt(textField(f, 4), &ok);
            // The flag is in field 4 for both letters, but date and time are in fields 7 and 8 for
            // "r" and in 5 and 6 for "d".
            const bool timeOk = kind == QLatin1Char('r') ? text_time(textField(f, 7), textField(f, 8), &t.msgTime)
                                                          : text_time(textField(f, 5), textField(f, 6), &t.msgTime);
            if (ok)
                t.alarm = flag == 1;
            // Either fault takes away time and position, yet an alarm flag that did parse stays
            // and gives the row code 91.
            if (!ok || !timeOk) {
                t.msgTime = 0;
                t.hasPosition = false;
            }
        } else if (kind == QLatin1Char('h')) {
            // This layout has no time of its own, so the moment of reception stays. An unreadable
            // flag only means no alarm; the position is kept.
            bool ok = false;
            const qint64 flag = parseInt(textField(f, 2), &ok);
            if (ok)
                t.alarm = flag == 1;
        } else {
            t.hasPosition = false;
        }
        // Fields 9 to 12 hold the position for all letters. An unknown letter has already cleared
        // hasPosition, and reading them cannot set it again.
        read_text_position(f, 9, t);
        t.angle = StrToIntDef(textField(f, 13), 0);
        t.satellites = StrToIntDef(textField(f, 14), 0);
        append_text_row(index, t, true);
    }

    void records(bool sixteen)
    {
        const qsizetype L = m_p.size();
        int idObj;
        qsizetype first, size, count;
        int online = 0;
        if (sixteen) {
            // The 16-byte form does not name its object; the number must have been put into the
            // state before the packet is decoded.
            idObj = m_state.objectId;
            first = 2;
            size = 16;
            count = L >= 2 ? (L - 2) / 16 : 0;
        } else {
            if (L < 22)
                return;
            idObj = byteAt(m_p, 15) << 8 | byteAt(m_p, 16);
            first = 20;
            size = 17;
            // 22 is the 20 bytes before the records plus 2 after them: a packet of 56 bytes holds
            // (56 - 22) / 17 = 2 records. A remainder shorter than a record is ignored.
            count = (L - 22) / 17;
            online = byteAt(m_p, 1) == 5 ? 1 : 0;
        }
        m_rows.reserve(m_rows.size() + count);
        for (qsizetype k = 0; k < count; ++k) {
            const qsizetype at = first + k * size;
            DeviceRecordBytes plain;
            auto* raw = reinterpret_cast<std::uint8_t*>(m_p.data()) + at;
            if (sixteen) {
                plain = record_from16(raw);
            } else {
                // Works inside the caller's packet, so its records are no longer as received
                // afterwards, and the same buffer must not be decoded a second time.
                descramble_record_in_place(raw);
                std::memcpy(plain.data(), raw, 17);
            }
            record(plain, sixteen, idObj, online);
        }
    }

    void record(const DeviceRecordBytes& plain, bool sixteen, int idObj, int packetOnline)
    {
        const DecodedRecord d = decode_device_record(plain, sixteen);
        // A 16-byte record brings its own online mark; for 17-byte records the packet's type sets
        // one mark for all.
        const int online = sixteen ? d.online : packetOnline;
        // A negative value means that the record says nothing about the SIM; the row then takes
        // the last known one. The state is updated even when the record is rejected below.
        if (d.sim >= 0)
            m_state.sim = d.sim;

        RowValues v;
        v.idObj = idObj;
        v.fix() = d.fix();
        v.online = online;
        v.sim = m_state.sim;

        // Made once and used twice, for the repeat check and for the stored row.
        const RowTexts texts = row_texts(v);
        QString reason;
        // The first reason that applies is the one logged. The repeat check is left out when each
        // object has its own tables.
        if (!d.valid)
            reason = d.reason;
        else if (is_future_time(v.moment(), now(), m_ctx.tzOffset))
            reason = QStringLiteral("bad time");
        else if (!mode6() && is_repeat(m_rows, v, texts))
            reason = QStringLiteral("exists message");
        if (!reason.isEmpty()) {
            const mess_auto_array entries{rejected_entry(v.moment(), now(), idObj, reason)};
            if (m_ctx.messLogOn && m_ctx.addtotable)
                *m_ctx.addtotable += entries;
            // A rejected record gives no row, no count and no change of the live state, whether or
            // not it was logged.
            return;
        }

        const double recv = now();
        m_rows.append(make_pending_row(v, texts, recv, receive_text(recv), mode6()));
        if (m_rows.size() >= 2) {
            pending_row a = m_rows[m_rows.size() - 1];
            pending_row b = m_rows[m_rows.size() - 2];
            // Works on copies, so that two neighbouring rows which differ only in the SIM flag
            // compare as equal while the stored ones keep theirs. The newer of the two is then
            // removed and not counted.
            a.sim = b.sim;
            if (a == b)
                m_rows.removeLast();
            else
                ++m_state.resultCounter;
        } else {
            ++m_state.resultCounter;
        }

        live_state(d, v);
    }

    void live_state(const DecodedRecord& d, const RowValues& v)
    {
        const int index = object_index(v.idObj);
        if (index < 0)
            return;
        LiveObjectState& live = m_ctx.objects->live(index);
        // Kept before set_live_position overwrites it: the extra row at the end is dated with this
        // earlier moment.
        const double previousPositionTime = live.pos.moment();
        // Sensor records are measured against the last fuel reading and all others against the
        // last position, so a new position does not block an older but still unseen fuel value.
        const double lastTime = d.type == RecordSensor ? live.fuelNowTime : previousPositionTime;
        // Only a strictly newer row changes the live state; late or equally old records are stored
        // without moving the object back.
        if (m_rows.isEmpty() || !(m_rows.last().msgTime > lastTime))
            return;

        // Drops the top bit, so that codes 106 and 234 both mark the object as busy.
        const int code = v.message & 0x7f;
        if (code == 106)
            live.objectBusy = true;
        else if (code == 107)
            live.objectBusy = false;

        bool sensorOff = false;
        // A position with the starter on while the object is still marked busy ends that state. No
        // message reported the end, so a row for it is appended below.
        if (v.message == 255 && v.starter == 1 && live.objectBusy) {
            live.objectBusy = false;
            sensorOff = true;
        }

        if (d.type == RecordPosition || d.type == RecordExtendedPosition) {
            set_live_position(live, v, true);
        } else if (d.type == RecordSensor) {
            // Both values are cleared first, so a sensor record with a code other than 4 or 6
            // leaves no old fuel reading behind.
            live.fuelNow1 = -1;
            live.fuelNow2 = -1;
            live.fuelNowTime = 0;
            if (d.message == 4) {
                live.fuelNow1 = v.speed >= 0 ? m_ctx.objects->calc_fuel(v.speed, v.idObj) : -1;
                live.fuelNowTime = v.moment();
            } else if (d.message == 6) {
                // `speed` carries two readings of 16 bits here: 0x00C80064 is 100 in the lower
                // half and 200 in the upper. The upper one counts only when bit 0x20 of
                // `satellite` is set.
                live.fuelNow1 = m_ctx.objects->calc_fuel(v.speed & 0xffff, v.idObj);
                if (v.satellite & 0x20)
                    live.fuelNow2 = m_ctx.objects->calc_fuel2((v.speed >> 16) & 0xffff, v.idObj);
            }
        }

        if (sensorOff) {
            // Starts from the current row and replaces what differs: code 107, no coordinates, and
            // the time of the previous position. It is appended directly, without the checks that
            // `record` makes.
            RowValues off = v;
            off.message = 107;
            off.speed = 3;  // input number 3
            off.lat = 255;
            off.lon = 255;
            off.sim = 0;
            off.setMoment(previousPositionTime);
            append(off, mode6());
        }
    }

    QByteArray& m_p;
    PendingRows& m_rows;
    DownloadState& m_state;
    const IntakeContext& m_ctx;
};

}  // namespace

// The order of the tests matters, since the forms share bytes: the text forms are tried before the
// fixed records, so a packet that starts like fixed records but has the text marks is read as
// text. For the "$" text the end marks may stand at the usual place or two bytes further in.
PacketKind packet_kind(const QByteArray& p)
{
    const qsizetype L = p.size();
    const int b0 = byteAt(p, 0), b1 = byteAt(p, 1), b3 = byteAt(p, 3);
    if (b0 == '$' && b1 == 7)
        return PacketKind::Var;
    if (b3 == '$' && (byteAt(p, L - 6) == '*' || byteAt(p, L - 8) == '*')
        && (byteAt(p, L - 3) == '!' || byteAt(p, L - 5) == '!'))
        return PacketKind::TextDollar;
    if (b3 == 'G' && byteAt(p, 4) == 'S' && byteAt(p, L - 6) == '*' && byteAt(p, L - 3) == '!')
        return PacketKind::TextGS;
    if (b0 == '$' && (b1 == 5 || b1 == 6))
        return PacketKind::Records17;
    if (b0 == '$' && b1 == 1)
        return PacketKind::Records16;
    return PacketKind::None;
}

// Adds to pendingRows and leaves the rows already there, which the repeat check compares against.
// The packet may be changed while it is read, and one of unknown form changes nothing.
void decode_packet(QByteArray& packet, PendingRows& pendingRows, DownloadState& state, const IntakeContext& ctx)
{
    Decoder(packet, pendingRows, state, ctx).run();
}

}  // namespace corvane
