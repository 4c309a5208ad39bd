/*
 * Builds the packets sent to Halvorn, cuts the received byte stream back into packets and decodes
 * them into values and log lines. HalvornFramer collects bytes through append; next then hands out
 * one packet or one dropped piece per call until it answers NeedMore. A packet taken out goes to
 * decode_halvorn_packet, while HalvornJunkReport decides which dropped pieces get a status line of
 * their own. Framer and report read no clock: both work from the times the caller passes in.
 */
#include "intake/halvorn_packet.h"

#include "shell/codings.h"
#include "shell/cp1251.h"
#include "shell/language.h"
#include "shell/numtext.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace corvane {
namespace {

constexpr int kPingText = 520;      // "пинг"
constexpr int kFormatText = 521;    // "установка формата сообщений"
constexpr int kCoordsText = 522;    // "установка координат"
constexpr int kAnswerText = 523;    // "ответ на пинг"
constexpr int kRequestText = 524;   // "запрос координат; объект:"
constexpr int kEventText = 525;     // "объект:"
constexpr quint8 kMessageFormat = 2;

// Does no bounds check: the caller makes sure that bytes `at` and `at` + 1 are there.
quint16 u16(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

float f32(const QByteArray& b, int at)
{
    const quint32 bits = qFromLittleEndian<quint32>(b.constData() + at);
    float f;
    // The bits are copied because reading the integer through a float pointer would break the
    // aliasing rules.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void putU16(QByteArray& b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void putF32(QByteArray& b, float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; ++i)
        b.append(char((bits >> (8 * i)) & 0xFF));
}

// The first 100 bytes of a text field, zero bytes skipped, double quotes
// made single (the stored text keeps that replacement).
QString eventText(const QByteArray& packet, int at)
{
    // A zero byte does not end the text: "A", 0, "B" gives "AB", so whatever follows a terminator
    // inside the 100 bytes stays in. Zeros go before the conversion, while one byte is still one
    // character.
    QByteArray bytes = packet.mid(at, kHalvornTextUsed);
    bytes.removeIf([](char c) { return c == 0; });
    return fromCp1251(bytes).replace(QLatin1Char('"'), QLatin1Char('\''));
}

}  // namespace

// The length field counts the header too: the format packet, with a payload of 1 byte, has length
// 12 and begins 88 79 17 0C 00.
QByteArray halvorn_packet(quint16 command, const QByteArray& payload)
{
    QByteArray b;
    b.reserve(kHalvornHeader + payload.size());
    b.append(char(kHalvornMarker));
    putU16(b, command);
    putU16(b, quint16(kHalvornHeader + payload.size()));
    b.append(QByteArray(4, '\0'));
    b.append(QByteArray(2, '\0'));
    b.append(payload);
    // Computed while bytes 9 and 10 are still zero and only then written over them, low byte
    // first; crcHolds zeroes the same two bytes before it compares.
    const quint16 crc = calc_crc16(b);
    b[9] = char(crc & 0xFF);
    b[10] = char(crc >> 8);
    return b;
}

QByteArray halvorn_ping()
{
    return halvorn_packet(quint16(HalvornCommand::Ping));
}

QByteArray halvorn_format()
{
    return halvorn_packet(quint16(HalvornCommand::SetFormat), QByteArray(1, char(kMessageFormat)));
}

// The payload is 4 + 4 + 2 + 1 = 11 bytes, which with the header makes kHalvornCoordsLength, 22.
// The order of the appends is the wire layout.
QByteArray halvorn_coords(float lat, float lon, quint16 object, quint8 partition)
{
    QByteArray payload;
    putF32(payload, lat);
    putF32(payload, lon);
    putU16(payload, object);
    payload.append(char(partition));
    return halvorn_packet(quint16(HalvornCommand::SetCoords), payload);
}

QString halvorn_sent_text(quint16 command)
{
    switch (HalvornCommand(command)) {
    case HalvornCommand::Ping:
        return QStringLiteral("6005") + restr(kPingText);
    case HalvornCommand::SetFormat:
        return QStringLiteral("6009") + restr(kFormatText);
    case HalvornCommand::SetCoords:
        return QStringLiteral("6012 ") + restr(kCoordsText);
    default:
        return QString::number(command);
    }
}

QString halvorn_hex(const QByteArray& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        const auto v = quint8(c);
        out += QLatin1Char(digits[v >> 4]);
        out += QLatin1Char(digits[v & 15]);
        out += QLatin1Char(' ');
    }
    return out;
}

QString halvorn_hex_line(const QByteArray& bytes)
{
    if (bytes.size() <= kHalvornLogBytes)
        return halvorn_hex(bytes);
    return halvorn_hex(bytes.left(kHalvornLogBytes)) + QStringLiteral("…(%1 байт)").arg(bytes.size());
}

// Example: pieces 1 to 5 from time 0 are told and 6 to 8 counted; at 10000 this returns the line
// for those 3 and opens a window with told_ already full, so piece 9 is counted too. If nothing
// more comes, the call at 20000 or later closes the window.
QString HalvornJunkReport::check(qint64 nowMs)
{
    if (!windowOpen_ || nowMs - windowStart_ < kIntervalMs)
        return QString();
    if (pieces_ == 0) {
        windowOpen_ = false;
        return QString();
    }
    // Junk goes on: the next window counts from its first piece.
    windowStart_ = nowMs;
    told_ = kToldPerInterval;
    return summary();
}

bool HalvornJunkReport::piece(qsizetype bytes, qint64 nowMs)
{
    // The window's age is not looked at here; only check and end close a window, which is why
    // check has to run first.
    if (!windowOpen_) {
        windowOpen_ = true;
        windowStart_ = nowMs;
        told_ = 0;
    }
    if (told_ < kToldPerInterval) {
        ++told_;
        return true;
    }
    ++pieces_;
    bytes_ += bytes;
    return false;
}

QString HalvornJunkReport::end()
{
    windowOpen_ = false;
    return pieces_ > 0 ? summary() : QString();
}

// The line is built before the counters go to zero; with pieces_ at 0, dueMs then answers -1 until
// another piece is counted.
QString HalvornJunkReport::summary()
{
    const QString line = QStringLiteral("Halvorn: отброшено ещё %1 байт (кусков: %2)").arg(bytes_).arg(pieces_);
    pieces_ = 0;
    bytes_ = 0;
    return line;
}

HalvornReceived decode_halvorn_packet(const QByteArray& packet, const QList<HalvornEventName>& names)
{
    HalvornReceived r;
    // Set first, so that each early exit below leaves Kind::Other with the raw bytes as its log
    // line.
    r.logLine = halvorn_hex_line(packet);
    if (packet.size() < kHalvornHeader)
        return r;
    const auto size = packet.size();
    switch (HalvornCommand(u16(packet, 1))) {
    case HalvornCommand::PingAnswer:
        r.kind = HalvornReceived::Kind::PingAnswer;
        r.logLine = QStringLiteral("1006") + restr(kAnswerText);
        break;
    case HalvornCommand::Event: {
        // Guards all the fixed offsets below: the second text field starts at 24 + 101 = 125 and
        // ends at 226. A longer packet is accepted and its extra bytes are ignored.
        if (size < kHalvornEventLength)
            break;
        HalvornEvent& e = r.event;
        e.code = u16(packet, 11);
        if (e.code == 0xFFFF)
            e.code = 255;
        e.object = u16(packet, 13);
        e.partition = quint8(packet[15]);
        e.lat = f32(packet, 16);
        e.lon = f32(packet, 20);
        e.address = eventText(packet, 24);
        e.name = eventText(packet, 24 + kHalvornTextField);
        r.kind = HalvornReceived::Kind::Event;
        QString line = QStringLiteral("1010") + restr(kEventText) + QString::number(e.object) + QLatin1Char('/')
                       + QString::number(e.partition);
        // The first entry with this code wins; without a match the line shows neither the code nor
        // a text.
        for (const HalvornEventName& n : names)
            if (n.code == e.code) {
                line += QStringLiteral("  ") + QString::number(e.code) + QStringLiteral("  ") + n.text;
                break;
            }
        line += QStringLiteral("  ") + NumText(double(e.lat)) + QLatin1Char(' ') + NumText(double(e.lon))
                + QStringLiteral("  ");
        line += QStringLiteral("  ") + e.name + QStringLiteral("  ") + e.address;
        r.logLine = line;
        break;
    }
    case HalvornCommand::CoordRequest:
        // Object and partition sit at the end of the layout, bytes 19 to 21 of 22; the payload
        // bytes before them are not read.
        if (size < kHalvornRequestLength)
            break;
        r.kind = HalvornReceived::Kind::CoordRequest;
        r.request.object = u16(packet, 19);
        r.request.partition = quint8(packet[21]);
        r.logLine = QStringLiteral("1011") + restr(kRequestText) + QString::number(r.request.object)
                    + QLatin1Char('/') + QString::number(r.request.partition);
        break;
    default:
        break;
    }
    return r;
}

namespace {

// The layout length of a command the link acts on; 0 for any other.
int layoutLength(quint16 command)
{
    switch (HalvornCommand(command)) {
    case HalvornCommand::PingAnswer:
        return kHalvornHeader;
    case HalvornCommand::Event:
        return kHalvornEventLength;
    case HalvornCommand::CoordRequest:
        return kHalvornRequestLength;
    default:
        return 0;
    }
}

// The lower bound also matters to crcHolds, which reads and overwrites bytes 9 and 10 and so needs
// at least 11.
bool lengthFrames(int length)
{
    return length >= kHalvornHeader && length <= kHalvornMaxPacket;
}

// True when the `length` bytes at `at` carry their own CRC.
bool crcHolds(const QByteArray& b, qsizetype at, int length)
{
    // Works on a copy, since the buffer must keep the CRC bytes for the packet that is handed out
    // later.
    QByteArray copy = b.mid(at, length);
    const quint16 stored = u16(copy, 9);
    copy[9] = copy[10] = 0;
    return calc_crc16(copy) == stored;
}

}  // namespace

// Judges a start inside another packet by as many bytes as have come, and needs `at` to lie within
// the buffer. It is stricter than the framing at the front: the command must be one the link acts
// on, and a wrong CRC means No.
HalvornFramer::Start HalvornFramer::startAt(qsizetype at) const
{
    const qsizetype have = buffer_.size() - at;
    const auto byte = [&](int i) { return quint8(buffer_[at + i]); };
    if (byte(0) != kHalvornMarker)
        return Start::No;
    if (have < 3) {
        // Only the low byte of the command so far: it must be one of ours.
        if (have == 2)
            for (auto c : {HalvornCommand::PingAnswer, HalvornCommand::Event, HalvornCommand::CoordRequest})
                if (byte(1) == (quint16(c) & 0xFF))
                    return Start::Partial;
        return have == 2 ? Start::No : Start::Partial;
    }
    const int layout = layoutLength(quint16(byte(1) | (byte(2) << 8)));
    if (layout == 0)
        return Start::No;
    if (have < 5)
        return Start::Partial;
    const int length = u16(buffer_, int(at) + 3);
    // The layout is a minimum: an event with length 230 can pass, one with length 200 cannot.
    if (!lengthFrames(length) || length < layout)
        return Start::No;
    if (have < length)
        return Start::Partial;
    return crcHolds(buffer_, at, length) ? Start::Whole : Start::No;
}

qsizetype HalvornFramer::nextStart(qsizetype from) const
{
    for (qsizetype at = buffer_.indexOf(char(kHalvornMarker), from); at >= 0;
         at = buffer_.indexOf(char(kHalvornMarker), at + 1)) {
        if (buffer_.size() - at < 5 || lengthFrames(u16(buffer_, int(at) + 3)))
            return at;
    }
    return -1;
}

void HalvornFramer::append(const QByteArray& bytes, qint64 nowMs)
{
    if (bytes.isEmpty())
        return;
    buffer_ += bytes;
    // Bytes that came in the same millisecond share one entry, so many small reads do not each add
    // to the list.
    if (!arrivals_.isEmpty() && arrivals_.last().at == nowMs)
        arrivals_.last().end = buffer_.size();
    else
        arrivals_.append({buffer_.size(), nowMs});
}

void HalvornFramer::clear()
{
    buffer_.clear();
    arrivals_.clear();
}

QByteArray HalvornFramer::takeRest()
{
    arrivals_.clear();
    return std::exchange(buffer_, QByteArray());
}

qint64 HalvornFramer::arrivalOf(qsizetype offset) const
{
    // The ends rise from entry to entry, so the first one beyond the offset belongs to the read
    // that brought that byte.
    for (const Arrival& a : arrivals_)
        if (a.end > offset)
            return a.at;
    return arrivals_.isEmpty() ? 0 : arrivals_.last().at;
}

qint64 HalvornFramer::msUntilGiveUp(qint64 nowMs) const
{
    if (buffer_.isEmpty())
        return -1;
    // waitingSince_ is set by next when it answers NeedMore, so the result holds only right after
    // that. With a wait since 2000 and the time at 2900, 600 is left.
    return std::max<qint64>(0, waitingSince_ + kHalvornGiveUpMs - nowMs);
}

HalvornFramer::Status HalvornFramer::drop(qsizetype count, QByteArray* packet, Status status)
{
    *packet = buffer_.left(count);
    buffer_.remove(0, count);
    // Ends are offsets from the buffer's front and must shift with it. With 8 bytes from time 100
    // and 5 from time 120 the ends are 8 and 13; dropping 10 leaves a single entry, end 3 at time
    // 120.
    qsizetype gone = 0;
    for (Arrival& a : arrivals_) {
        a.end -= count;
        if (a.end <= 0)
            ++gone;
    }
    arrivals_.remove(0, gone);
    return status;
}

// Each answer other than NeedMore takes at least one byte out of the buffer, so a caller that
// repeats the call until NeedMore comes to an end.
HalvornFramer::Status HalvornFramer::next(QByteArray* packet, qint64 nowMs)
{
    if (buffer_.isEmpty())
        return Status::NeedMore;
    // Bytes before a marker belong to no packet.
    if (quint8(buffer_[0]) != kHalvornMarker) {
        const qsizetype start = nextStart(0);
        return drop(start < 0 ? buffer_.size() : start, packet);
    }
    // The packet at the front waits at most kHalvornGiveUpMs from its first
    // byte; then its marker goes and the bytes after it are framed anew.
    const auto waitOrGiveUp = [&](qint64 since) {
        // A first byte that came at 2000 is still waited on at 3499 and given up at 3500.
        if (nowMs - since >= kHalvornGiveUpMs)
            return drop(1, packet, Status::GivenUp);
        waitingSince_ = since;
        return Status::NeedMore;
    };
    // The length field ends with the fifth byte; before that nothing can be said about the
    // packet's size.
    if (buffer_.size() < 5)
        return waitOrGiveUp(arrivalOf(0));
    const int length = u16(buffer_, 3);
    if (!lengthFrames(length)) {
        const qsizetype start = nextStart(1);
        return drop(start < 0 ? buffer_.size() : start, packet, Status::Bad);
    }
    const bool whole = buffer_.size() >= length;
    // Checked before the search inside, so a packet in order is not split by a payload byte that
    // happens to equal the marker.
    if (whole && crcHolds(buffer_, 0, length))
        return take(length, packet);
    // Either the packet is still arriving or its CRC is wrong: a whole,
    // checked packet of ours starting inside its length means it was cut
    // short there, and only the bytes before that start are dropped.
    qsizetype lastInner = -1;  // the last start inside it that may still become a packet
    // Markers past the packet's own length belong to what follows it and are left for a later
    // call.
    const qsizetype end = std::min<qsizetype>(length, buffer_.size());
    for (qsizetype at = buffer_.indexOf(char(kHalvornMarker), 1); at > 0 && at < end;
         at = buffer_.indexOf(char(kHalvornMarker), at + 1)) {
        const Start s = startAt(at);
        if (s == Start::Whole)
            return drop(at, packet);
        // Keeps the latest start, the last to run out of time. The search goes on, because a Whole
        // start further in outweighs an unfinished one before it.
        if (s == Start::Partial)
            lastInner = at;
    }
    // An unfinished packet is timed from its own first byte, whatever may be starting inside it.
    if (!whole)
        return waitOrGiveUp(arrivalOf(0));
    if (lastInner > 0) {
        // Whole, but a packet of ours may be arriving inside it: wait for
        // that one as long as a packet may take.
        const qint64 since = arrivalOf(lastInner);
        if (nowMs - since < kHalvornGiveUpMs) {
            waitingSince_ = since;
            return Status::NeedMore;
        }
    }
    // A wrong CRC with nothing of ours inside: taken as it is.
    return take(length, packet);
}

// Uses drop for the removal so that the arrival offsets stay right, and puts Packet in place of
// its status.
HalvornFramer::Status HalvornFramer::take(int length, QByteArray* packet)
{
    drop(length, packet);
    return Status::Packet;
}

}  // namespace corvane
