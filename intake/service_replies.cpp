/*
 * Decodes binary replies of both generations into plain structures. The two object parsers read
 * their fields in sequence through Reader, whose failure is permanent, and check ok() once at the
 * end. The page splitters walk the bytes by offset instead and hand back the pieces they find. The
 * order of the reads is the wire format, so moving one line shifts every field after it.
 */
#include "intake/service_replies.h"

#include "intake/tracker_packet.h"
#include "shell/codings.h"
#include "shell/cp1251.h"

#include <cstring>

namespace corvane {

namespace {

// Reads forward through a reply; any read past its end fails the reader
// and every read after it.
class Reader {
public:
    Reader(const QByteArray& b, qsizetype at) : b_(b), at_(at) {}
    bool ok() const { return ok_; }
    // After one failure every later read yields zero or empty bytes and at_ stays put, so a length
    // taken from missing bytes cannot move the reader on.
    bool need(qsizetype n)
    {
        if (!ok_ || n < 0 || at_ + n > b_.size())
            ok_ = false;
        return ok_;
    }
    quint8 u8()
    {
        if (!need(1))
            return 0;
        return quint8(b_.at(at_++));
    }
    quint16 be16()
    {
        if (!need(2))
            return 0;
        const quint16 v = be16_at(b_, at_);
        at_ += 2;
        return v;
    }
    QByteArray bytes(qsizetype n)
    {
        if (!need(n))
            return {};
        const QByteArray v = b_.mid(at_, n);
        at_ += n;
        return v;
    }
    // The inner u8() reads the length, so a text has at most 255 bytes.
    QString text8() { return fromCp1251(bytes(u8())); }
    float floatBe()
    {
        const QByteArray v = bytes(4);
        if (v.size() != 4)
            return 0;
        const quint32 bits = be32_at(v, 0);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    float floatLe()
    {
        const QByteArray v = bytes(4);
        if (v.size() != 4)
            return 0;
        // Assembled byte by byte, lowest first, so the result does not depend on the machine's
        // byte order; memcpy then reuses the bits as a float.
        const quint32 bits = quint32(quint8(v[0])) | quint32(quint8(v[1])) << 8 | quint32(quint8(v[2])) << 16
            | quint32(quint8(v[3])) << 24;
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }

private:
    const QByteArray& b_;
    qsizetype at_;
    bool ok_ = true;
};

}  // namespace

quint32 be32_at(const QByteArray& b, qsizetype at)
{
    if (at < 0 || at + 4 > b.size())
        return 0;
    return quint32(quint8(b[at])) << 24 | quint32(quint8(b[at + 1])) << 16 | quint32(quint8(b[at + 2])) << 8
        | quint32(quint8(b[at + 3]));
}

quint16 be16_at(const QByteArray& b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size())
        return 0;
    // Bytes 0x01 0x2C give 300.
    return quint16(quint8(b[at]) << 8 | quint8(b[at + 1]));
}

// Fields are collected in a local object, so *out is untouched on failure. A null out only checks
// the reply.
bool parse_object_v1(const QByteArray& reply, ServiceObjectV1* out)
{
    Reader r(reply, 12);
    ServiceObjectV1 o;
    o.name = r.text8();
    o.id = r.be16();
    o.plate = r.text8();
    o.chargeFuel = r.floatBe();
    o.description = fromCp1251(r.bytes(r.be16()));
    o.drivers = r.bytes(r.be16());
    o.minfuel = r.be16();
    o.maxfuel = r.be16();
    o.capacity = r.be16();
    o.maxspeed = r.be16();
    o.options = r.bytes(r.be16());
    if (!r.ok())
        return false;
    if (out)
        *out = o;
    return true;
}

QVector<QByteArray> split_get_packets(const QByteArray& reply)
{
    static const QByteArray mark("$GET");
    QVector<QByteArray> packets;
    qsizetype start = reply.indexOf(mark);
    while (start >= 0) {
        // The CRC of the piece so far, carried forward from mark to mark,
        // so a reply is walked once however many marks it holds.
        quint16 crc = 0;
        // Example with marks at 0, 20 and 40: bytes 0 to 17 are summed and compared with the CRC
        // at 18. If that fails, summing goes on from 18 to 37 and is compared with the CRC at 38.
        qsizetype summed = start;  // bytes [start, summed) are in crc
        qsizetype next = reply.indexOf(mark, start + mark.size());
        for (;;) {
            if (next < 0) {
                packets.append(reply.mid(start));
                return packets;
            }
            // Four bytes of mark and two of CRC are the least a packet can have; a nearer mark
            // cannot end it.
            if (next - start >= 6) {
                for (; summed < next - 2; ++summed)
                    crc = crc16_update(crc, quint8(reply.at(summed)));
                if (crc == be16_at(reply, next - 2))
                    break;
            }
            next = reply.indexOf(mark, next + 1);
        }
        packets.append(reply.mid(start, next - start));
        start = next;
    }
    return packets;
}

int count_get_packets(const QByteArray& reply) { return int(split_get_packets(reply).size()); }

GetPacket read_get_packet(const QByteArray& packet)
{
    GetPacket p;
    p.id = be32_at(packet, 8);
    // Twelve bytes in front and two at the end are left out: a 20-byte packet holds 6 device
    // bytes.
    if (packet.size() > 14)
        p.device = packet.mid(12, packet.size() - 14);
    return p;
}

V5Records split_v5_reply(const QByteArray& reply)
{
    V5Records out;
    qsizetype at = 12;
    // A record needs its 6-byte header; fewer bytes left over end the loop without setting cut.
    while (at + 5 < reply.size()) {
        const quint32 id = be32_at(reply, at);
        const quint16 length = be16_at(reply, at + 4);
        if (at + 6 + length > reply.size()) {
            out.cut = true;
            break;
        }
        QByteArray data = reply.mid(at + 6, length);
        // Such a record therefore comes out 18 bytes long.
        if (length == 16)
            data.prepend(QByteArray("$\x01", 2));
        out.records.append(V5Record{id, data});
        at += 6 + length;
    }
    return out;
}

bool parse_parameters(const QByteArray& reply, ServiceParameters* out)
{
    Reader r(reply, 7);
    ServiceParameters p;
    p.name = r.text8();
    p.client = r.text8();
    p.description = r.text8();
    p.rest = r.be16();
    if (p.rest > 2) {
        p.full = true;
        r.u8();  // the group's place in the settings record: not read
        p.plate = r.text8();
        p.chargeFuel = r.floatLe();
        p.drivers = r.bytes(r.be16());
        p.minfuel = r.be16();
        p.maxfuel = r.be16();
        p.capacity = r.be16();
        p.maxspeed = r.be16();
        p.options = r.bytes(r.be16());
    } else {
        // Skips the bytes announced by rest, so that the imeis are read from the right place; the
        // fields not sent keep their defaults.
        r.bytes(p.rest);
    }
    p.imeis = fromCp1251(r.bytes(r.u8()));
    if (!r.ok())
        return false;
    if (out)
        *out = p;
    return true;
}

}  // namespace corvane
