#include "intake/halvorn_packet.h"

#include "shell/codings.h"
#include "shell/cp1251.h"
#include "shell/language.h"
#include "shell/numtext.h"

#include <QtEndian>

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

quint16 u16(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

float f32(const QByteArray& b, int at)
{
    const quint32 bits = qFromLittleEndian<quint32>(b.constData() + at);
    float f;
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
    QByteArray bytes = packet.mid(at, kHalvornTextUsed);
    bytes.removeIf([](char c) { return c == 0; });
    return fromCp1251(bytes).replace(QLatin1Char('"'), QLatin1Char('\''));
}

}  // namespace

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

HalvornReceived decode_halvorn_packet(const QByteArray& packet, const QList<HalvornEventName>& names)
{
    HalvornReceived r;
    r.logLine = halvorn_hex(packet);
    if (packet.size() < kHalvornHeader)
        return r;
    const auto size = packet.size();
    switch (HalvornCommand(u16(packet, 1))) {
    case HalvornCommand::PingAnswer:
        r.kind = HalvornReceived::Kind::PingAnswer;
        r.logLine = QStringLiteral("1006") + restr(kAnswerText);
        break;
    case HalvornCommand::Event: {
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

HalvornFramer::Status HalvornFramer::next(QByteArray* packet)
{
    if (buffer_.size() < 5)
        return Status::NeedMore;
    const int length = u16(buffer_, 3);
    if (length < kHalvornHeader || length > kHalvornMaxPacket) {
        *packet = buffer_;
        buffer_.clear();
        return Status::Bad;
    }
    if (buffer_.size() < length)
        return Status::NeedMore;
    *packet = buffer_.left(length);
    buffer_.remove(0, length);
    return Status::Packet;
}

}  // namespace corvane
