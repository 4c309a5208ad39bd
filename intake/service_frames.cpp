#include "intake/service_frames.h"

#include "intake/tracker_packet.h"
#include "shell/codings.h"

#include <zlib.h>

namespace corvane {

namespace {

void append_crc(QByteArray& frame)
{
    const quint16 crc = calc_crc16(frame);
    frame.append(char(crc >> 8));
    frame.append(char(crc & 0xFF));
}

quint8 byte_at(const QByteArray& b, qsizetype i) { return quint8(b.at(i)); }

}  // namespace

QByteArray service_ack()
{
    return QByteArray(reinterpret_cast<const char*>(kServiceAck.data()), kServiceAck.size());
}

QByteArray service_frame_v1(const QByteArray& command, const QByteArray& payload)
{
    QByteArray frame;
    frame.reserve(6 + payload.size());
    frame.append('$');
    frame.append(command.left(3));
    frame.append(payload);
    append_crc(frame);
    return frame;
}

QByteArray service_frame_v5(quint8 command, const QByteArray& payload)
{
    if (payload.size() > kServiceV5MaxPayload)
        return {};
    QByteArray frame;
    frame.reserve(9 + payload.size());
    frame.append('$');
    frame.append(char(1));
    frame.append(char(0));
    frame.append(char(0));
    frame.append(char(command));
    frame.append(char(payload.size() >> 8));
    frame.append(char(payload.size() & 0xFF));
    frame.append(payload);
    append_crc(frame);
    return frame;
}

bool oki(const QByteArray& reply)
{
    if (reply.size() > qsizetype(kServiceAck.size()))
        return false;
    for (qsizetype i = 0; i < reply.size(); ++i)
        if (byte_at(reply, i) != kServiceAck[i])
            return false;
    return true;
}

QString getstr(const QByteArray& bytes)
{
    QString s;
    s.reserve(bytes.size());
    for (char c : bytes)
        s.append(QChar(quint8(c)));
    return s;
}

QByteArray PadWithZeros(const QByteArray& text, int block)
{
    if (block <= 0)
        return text;
    if (text.isEmpty())
        return QByteArray(block, '\0');
    QByteArray out = text;
    const qsizetype rest = text.size() % block;
    if (rest != 0)
        out.append(QByteArray(block - rest, '\0'));
    return out;
}

void IntToArr(quint8 (&out)[5], qint64 value)
{
    const quint64 v = quint64(value);
    for (int i = 0; i < 5; ++i)
        out[i] = quint8(v >> (8 * i));
}

qint64 ArrToInt(const quint8 (&bytes)[5])
{
    quint64 v = 0;
    for (int i = 4; i >= 0; --i)
        v = (v << 8) | bytes[i];
    return qint64(v);
}

QString bcd_digits(const QByteArray& bytes)
{
    QString s;
    s.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const quint8 b = quint8(c);
        s.append(QChar(u'0' + (b >> 4)));
        s.append(QChar(u'0' + (b & 0x0F)));
    }
    return s;
}

bool valid_packet(const QByteArray& p, quint32 password)
{
    const qsizetype L = p.size();
    if (L >= 2 && p.at(0) == '$' && p.at(1) == char(7))
        return true;  // var_packet
    if (L >= 6 && p.at(3) == 'G' && p.at(4) == 'S' && p.at(L - 6) == '*' && p.at(L - 3) == '!')
        return true;  // "GS" text packet
    if (L >= 8 && p.at(3) == '$' && (p.at(L - 6) == '*' || p.at(L - 8) == '*')
        && (p.at(L - 3) == '!' || p.at(L - 5) == '!'))
        return true;  // "$" text packet
    if (L >= 2 && p.at(0) == '$' && p.at(1) == char(1))
        return true;  // a packet of 16-byte records
    if (L < 3)
        return false;
    const quint16 received = quint16(byte_at(p, L - 2) << 8 | byte_at(p, L - 1));
    return tracker_crc(p.constData(), L - 2, password) == received;
}

QString get_socket_error(int code)
{
    switch (code) {
    case 10004: return QStringLiteral("Соединение разорвано!");
    case 10013: return QStringLiteral("Запрещено!");
    case 10014: return QStringLiteral("Ошибочные параметры!");
    case 10038: return QStringLiteral("Недопустимый socket!");
    case 10039: return QStringLiteral("Указан неверный адрес!");
    case 10048: return QStringLiteral("Адрес и порт уже используются существующим сокетом!");
    case 10049: return QStringLiteral("Запрашиваемый адрес недопустим в его контексте!");
    case 10050: return QStringLiteral("Операция с сокетом обнаружила мертвую сеть!");
    case 10051: return QStringLiteral("Попытка осуществить операцию с сокетом на недостижимой сети!");
    case 10054: return QStringLiteral("Существующее соединение принудительно закрыто удаленной стороной!");
    case 10056: return QStringLiteral("На уже подключенный сокет сделан запрос соединения!");
    case 10060: return QStringLiteral("Таймаут соединения!");
    case 10061: return QStringLiteral("Удаленный сервер не отвечает!");
    case 11001: return QStringLiteral("Указанный хост неизвестен!");
    default: return QStringLiteral("Ошибка [") + QString::number(code) + u']';
    }
}

ReplyShape service_reply_shape(const QByteArray& b, qsizetype* frameSize)
{
    if (b.isEmpty() || b.at(0) != '$')
        return ReplyShape::Unknown;
    if (b.size() < 2)
        return ReplyShape::Incomplete;
    if (b.at(1) == char(1)) {
        if (b.size() < kServiceV5Header)
            return ReplyShape::Incomplete;
        const qsizetype size = 9 + (byte_at(b, 5) << 8 | byte_at(b, 6));
        if (frameSize)
            *frameSize = size;
        return b.size() >= size ? ReplyShape::Complete : ReplyShape::Incomplete;
    }
    if (b.size() >= 6) {
        const qsizetype L = b.size();
        const quint16 received = quint16(byte_at(b, L - 2) << 8 | byte_at(b, L - 1));
        if (calc_crc16(b.constData(), L - 2) == received) {
            if (frameSize)
                *frameSize = L;
            return ReplyShape::Complete;
        }
    }
    return ReplyShape::Incomplete;
}

InflateResult inflate_reply(const QByteArray& bytes, QByteArray* out)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return InflateResult::Bad;
    QByteArray result;
    char chunk[16384];
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    zs.avail_in = uInt(bytes.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        result.append(chunk, qsizetype(sizeof chunk - zs.avail_out));
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0)
            break;  // every byte taken, the stream goes on
        if (result.size() > (64 << 20)) {
            rc = Z_MEM_ERROR;
            break;
        }
    }
    inflateEnd(&zs);
    if (rc == Z_STREAM_END) {
        if (out)
            *out = result;
        return InflateResult::Done;
    }
    if (rc == Z_OK || rc == Z_BUF_ERROR)
        return InflateResult::NeedMore;
    return InflateResult::Bad;
}

QByteArray cut_get_reply(const QByteArray& text)
{
    if (text.size() >= 10 && text.mid(0, 4) == "$GET" && text.mid(6, 4) == "$GET")
        return text.left(6);
    return text;
}

}  // namespace corvane
