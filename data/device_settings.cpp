/*
 * Converts device settings to and from a compact string of tagged records, and keeps that string
 * in a file or a database blob. The writer builds each record through one helper and cuts the
 * texts first, so that the data fit the single length byte. The reader walks the bytes once with a
 * shared cursor: a loop takes tag and length, then a helper chosen by the tag consumes the data
 * and stores them. A helper has to leave the cursor at the start of the next record, or everything
 * after it is misread.
 */
#include "data/device_settings.h"

#include "data/blob_store.h"
#include "shell/cp1251.h"
#include "shell/settings.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace corvane {

// Compares field by field, so a field added to the struct has to be added here too, or a change in
// it goes unnoticed.
bool operator==(const sim& a, const sim& b)
{
    return a.sim_id == b.sim_id && a.pin == b.pin && a.apn == b.apn && a.login == b.login
        && a.password == b.password && a.sim_flags == b.sim_flags;
}

bool operator==(const phone& a, const phone& b)
{
    return a.number == b.number && a.enabled == b.enabled;
}

bool operator==(const gpr& a, const gpr& b)
{
    return a.host == b.host && a.port == b.port && a.sim1 == b.sim1 && a.sim2 == b.sim2
        && a.phones == b.phones && a.call_output == b.call_output
        && a.output_seconds == b.output_seconds && a.sim1_number == b.sim1_number
        && a.sim2_number == b.sim2_number;
}

bool operator==(const hrd& a, const hrd& b)
{
    return a.block == b.block && a.gpr == b.gpr;
}

namespace {

// The standard parameter block of a new device.
constexpr std::array<quint8, 64> kDefaultBlock = {
    0x00, 0x02, 0x00, 0x01, 0x02, 0x00, 0x14, 0x22, 0x84, 0x03, 0x10, 0x0e, 0x10, 0x0e, 0x10, 0x0e,
    0x4e, 0x46, 0x05, 0x00, 0x10, 0x0e, 0x0a, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x10, 0x27, 0x1e, 0x00, 0x14, 0x00,
    0x00, 0x00, 0x1f, 0x00, 0x00, 0x00, 0x10, 0x0e, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

// cp1251 bytes of a text, NUL characters dropped (a NUL would end the
// string early for every reader), cut to `limit` bytes.
QByteArray textBytes(const QString& text, qsizetype limit)
{
    QByteArray b = toCp1251(text);
    // NULs go before the cut, so the limit counts only bytes that are kept.
    b.replace('\0', QByteArray());
    if (b.size() > limit)
        b.truncate(limit);
    return b;
}

// `data` may hold at most 255 bytes, because the length is stored in one byte and 256 would be
// written as 0. The callers' limits reach exactly 255: host 252 + 1 zero + 2 port bytes, PIN 254 +
// 1 zero, the three SIM texts 252 + 3 zeros.
void record(QByteArray& out, quint8 tag, const QByteArray& data)
{
    out.append(char(tag));
    out.append(char(quint8(data.size())));
    out.append(data);
}

QByteArray zeroEnded(const QByteArray& text)
{
    QByteArray d = text;
    d.append('\0');
    return d;
}

QByteArray apnRecord(const sim& s)
{
    // The three texts share one budget, and earlier ones are served first: an APN of 200 bytes and
    // a login of 40 leave 12 for the password.
    qsizetype left = kMaxApnLoginPasswordBytes;
    const QByteArray apn = textBytes(s.apn, left);
    left -= apn.size();
    const QByteArray login = textBytes(s.login, left);
    left -= login.size();
    const QByteArray password = textBytes(s.password, left);
    return zeroEnded(apn) + zeroEnded(login) + zeroEnded(password);
}

// Reads one byte at a time; -1 at the end.
class ByteReader {
public:
    // Keeps a reference, not a copy, so the byte array must outlive the reader.
    explicit ByteReader(const QByteArray& bytes) : m_bytes(bytes) {}
    int next()
    {
        if (m_pos >= m_bytes.size())
            return -1;
        // The cast keeps a stored 0xFF at 255; as a signed char it could come out as -1 and look
        // like the end.
        return quint8(m_bytes[m_pos++]);
    }

private:
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
};

void appendChar(QString& s, int byte, int limit = -1)
{
    if (limit >= 0 && s.size() >= limit)
        return;
    s.append(cp1251Char(quint8(byte)));
}

void setEnabledBits(std::array<phone, 4>& phones, int flags)
{
    // Bit k belongs to phones[k]: flags 5 enables the first and third phone.
    for (int k = 0; k < 4; ++k)
        if (flags & (1 << k))
            phones[k].enabled = true;
}

// Reads L bytes and appends those that are not 00. False at the end.
bool readText(ByteReader& r, int length, QString& into, int limit = -1)
{
    // All `length` bytes are consumed even when the text has reached its limit, so the cursor
    // still ends at the next record. Dropping zeros also removes the terminator that the writer
    // added.
    for (int i = 0; i < length; ++i) {
        const int b = r.next();
        if (b < 0)
            return false;
        if (b != 0)
            appendChar(into, b, limit);
    }
    return true;
}

bool readSimTexts(ByteReader& r, int length, sim& s)
{
    s.apn.clear();
    s.login.clear();
    s.password.clear();
    QString* fields[3] = {&s.apn, &s.login, &s.password};
    int field = 0;
    // A zero moves on to the next text, so an empty login is simply two zeros in a row. After the
    // third zero the remaining bytes are read but stored nowhere.
    for (int i = 0; i < length; ++i) {
        const int b = r.next();
        if (b < 0)
            return false;
        if (b == 0)
            ++field;
        else if (field < 3)
            appendChar(*fields[field], b);
    }
    return true;
}

}  // namespace

hrd defaultHard(qint32 idObj)
{
    hrd h;
    h.block = kDefaultBlock;
    // Replaces the table's own bytes 3 and 4 with the id: 300 (0x012C) becomes 0x2C, 0x01. Only
    // the low 16 bits fit.
    h.block[3] = quint8(idObj & 0xFF);
    h.block[4] = quint8((idObj >> 8) & 0xFF);
    h.gpr.host = QString::fromLatin1(kDefaultServiceHost);
    h.gpr.port = kDefaultDevicePort;
    h.gpr.sim1.sim_id = 1;
    h.gpr.sim1.apn = QString::fromLatin1(kSim1DefaultApn);
    h.gpr.sim1.login = h.gpr.sim1.password = QString::fromLatin1(kSim1DefaultCredential);
    h.gpr.sim1.sim_flags = 1;
    h.gpr.sim2.sim_id = 2;
    h.gpr.sim2.apn = QString::fromLatin1(kSim2DefaultApn);
    h.gpr.sim2.login = h.gpr.sim2.password = QString::fromLatin1(kSim2DefaultCredential);
    h.gpr.sim2.sim_flags = 0;
    return h;
}

QByteArray create_hard_file(const hrd& h)
{
    const gpr& g = h.gpr;
    QByteArray out;
    // The packed numbers are copied raw, without a terminator, and stay five bytes long because
    // the reader takes five regardless of the length byte.
    record(out, 0x14, QByteArray(reinterpret_cast<const char*>(g.sim1_number.data()), 5));
    record(out, 0x24, QByteArray(reinterpret_cast<const char*>(g.sim2_number.data()), 5));

    QByteArray host = zeroEnded(textBytes(g.host, kMaxHostBytes));
    // The port goes high byte first, unlike the id in the block: 20000 is written as 0x4E, 0x20.
    host.append(char(g.port >> 8));
    host.append(char(g.port & 0xFF));
    record(out, 0x03, host);

    QByteArray call;
    call.append(char(g.call_output != 0 ? 1 : 0));
    call.append(char(g.output_seconds));
    record(out, 0x60, call);

    quint8 flags = 0;
    // The enabled bits are collected while the numbers are written, so their record 0x50 can only
    // follow 0x51 to 0x54.
    for (int k = 0; k < 4; ++k) {
        record(out, quint8(0x51 + k), zeroEnded(textBytes(g.phones[k].number, phone::kPhoneLength)));
        if (g.phones[k].enabled)
            flags |= quint8(1 << k);
    }
    record(out, 0x50, QByteArray(1, char(flags)));

    const sim* cards[2] = {&g.sim1, &g.sim2};
    for (int c = 0; c < 2; ++c) {
        // Both cards use the same offsets from their base: +0 id, +1 PIN, +2 APN with login and
        // password, +3 flags.
        const quint8 base = c == 0 ? 0x10 : 0x20;
        const sim& s = *cards[c];
        record(out, base, QByteArray(1, char(s.sim_id)));
        record(out, base + 1, zeroEnded(textBytes(s.pin, kMaxPinBytes)));
        record(out, base + 2, apnRecord(s));
        record(out, base + 3, QByteArray(1, char(s.sim_flags)));
    }
    record(out, 0x30, QByteArray(reinterpret_cast<const char*>(h.block.data()), 64));
    return out;
}

namespace {

// The readers of the records of a settings blob; each reads its record's
// data and returns false when the bytes ran out.

// 0x03: the server's host and port.
bool readServerRecord(ByteReader& r, int length, gpr& g)
{
    bool more = true;
    g.host.clear();
    // The last two bytes are the port, the rest is the host with its zero: a host of 10 characters
    // gives length 13, of which 11 bytes are read as text.
    if (length > 2)
        more = readText(r, length - 2, g.host);
    if (more) {
        const int hi = r.next();
        const int lo = hi < 0 ? -1 : r.next();
        if (lo < 0)
            more = false;
        else
            g.port = quint16(hi * 256 + lo);
    }
    return more;
}

// 0x04: the four phone numbers, each ended by a zero, then their bits.
bool readPhonesRecord(ByteReader& r, int length, gpr& g)
{
    bool more = true;
    // This record carries all four phones at once, so the old numbers and enabled marks are
    // dropped before it is read.
    for (phone& p : g.phones)
        p = phone();
    int index = 0;
    // Stops one byte short of the length, since the last byte holds the enabled bits. Characters
    // after the fourth zero are consumed but not stored.
    for (int i = 0; more && i < length - 1; ++i) {
        const int b = r.next();
        if (b < 0)
            more = false;
        else if (b == 0)
            ++index;
        else if (index < 4)
            appendChar(g.phones[index].number, b, phone::kPhoneLength);
    }
    if (more) {
        const int f = r.next();
        if (f < 0)
            more = false;
        else
            setEnabledBits(g.phones, f);
    }
    return more;
}

// 0x10, 0x20, 0x13, 0x23: a SIM card's id or flags byte.
bool readSimByte(ByteReader& r, int tag, gpr& g)
{
    const int b = r.next();
    if (b < 0)
        return false;
    // The tag's high half picks the card and its low half the field: 0x23 is the flags byte of
    // sim2.
    sim& s = (tag & 0xF0) == 0x10 ? g.sim1 : g.sim2;
    if ((tag & 0x0F) == 0)
        s.sim_id = quint8(b);
    else
        s.sim_flags = quint8(b);
    return true;
}

// 0x14, 0x24: a SIM card's number, always five bytes, whatever the length
// byte says.
bool readSimNumber(ByteReader& r, std::array<quint8, 5>& number)
{
    for (int i = 0; i < 5; ++i) {
        const int b = r.next();
        if (b < 0)
            return false;
        number[i] = quint8(b);
    }
    return true;
}

// 0x30: the 64-byte block; bytes beyond the 64 are read past, so the next
// record is found where it starts. *result: the record counter in it.
bool readBlockRecord(ByteReader& r, int length, hrd& h, qint32* result)
{
    for (int i = 0; i < length; ++i) {
        const int b = r.next();
        if (b < 0)
            return false;
        if (i < 64)
            h.block[i] = quint8(b);
        // Byte 4 is the first point at which both id bytes are present: 0x2C and 0x01 give 44 +
        // 256 = 300. A block that ends earlier leaves *result alone, though its bytes are already
        // stored in `h`.
        if (i == 4)
            *result = h.block[3] + 256 * h.block[4];
    }
    return true;
}

// 0x60: the call output and its seconds.
bool readOutputRecord(ByteReader& r, gpr& g)
{
    const int call = r.next();
    const int seconds = call < 0 ? -1 : r.next();
    // Stored before the seconds are checked, so it survives when the bytes end between the two.
    // Only the value 1 counts as on.
    if (call >= 0)
        g.call_output = call == 1 ? 1 : 0;
    if (seconds < 0)
        return false;
    g.output_seconds = quint8(seconds);
    return true;
}

// A record of a newer version: its data are skipped whole.
bool skipRecord(ByteReader& r, int length)
{
    for (int i = 0; i < length; ++i)
        if (r.next() < 0)
            return false;
    return true;
}

}  // namespace

// `h` is changed in place as records arrive, so after truncated bytes it mixes new and earlier
// values. A tag that occurs twice is applied twice, in order.
qint32 load_hard_blb(const QByteArray& bytes, hrd& h)
{
    gpr& g = h.gpr;
    ByteReader r(bytes);
    qint32 result = 0;
    for (;;) {
        const int tag = r.next();
        if (tag < 0)
            break;
        const int length = r.next();
        if (length < 0)
            break;
        // A `break` inside the switch leaves only the switch, so the helpers report the end of the
        // bytes through this flag, which is tested below to leave the loop.
        bool more = true;
        switch (tag) {
        case 0x03:
            more = readServerRecord(r, length, g);
            break;
        case 0x04:
            more = readPhonesRecord(r, length, g);
            break;
        case 0x10:
        case 0x20:
        case 0x13:
        case 0x23:
            more = readSimByte(r, tag, g);
            break;
        case 0x11:
        case 0x21: {
            sim& s = tag == 0x11 ? g.sim1 : g.sim2;
            s.pin.clear();
            more = readText(r, length, s.pin);
            break;
        }
        case 0x12:
        case 0x22:
            more = readSimTexts(r, length, tag == 0x12 ? g.sim1 : g.sim2);
            break;
        case 0x14:
        case 0x24:
            more = readSimNumber(r, tag == 0x14 ? g.sim1_number : g.sim2_number);
            break;
        case 0x30:
            more = readBlockRecord(r, length, h, &result);
            break;
        case 0x50: {
            const int f = r.next();
            if (f < 0)
                more = false;
            else
                setEnabledBits(g.phones, f);
            break;
        }
        case 0x51:
        case 0x52:
        case 0x53:
        case 0x54: {
            phone& p = g.phones[tag - 0x51];
            // Characters are appended, so the old number has to be cleared first.
            p.number.clear();
            more = readText(r, length, p.number, phone::kPhoneLength);
            break;
        }
        case 0x60:
            more = readOutputRecord(r, g);
            break;
        default:
            more = skipRecord(r, length);
            break;
        }
        if (!more)
            break;
    }
    return result;
}

bool save_hard_file(const QString& path, const hrd& h, QString* error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // The result needs no check here: QSaveFile remembers a failed write, and commit() then
    // returns false and leaves an existing file as it was.
    f.write(create_hard_file(h));
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

qint32 load_hard_file(const QString& path, hrd& h)
{
    QFile f(path);
    // The 0 returned here is also what a readable file without a usable block gives, so the caller
    // cannot tell the two apart by the result.
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return load_hard_blb(f.readAll(), h);
}

void save_hard_obj(QSqlDatabase& db, qint64 rowId, const hrd& h, const QString& column)
{
    // The whole record string is built anew and stored, so settings that were not loaded into `h`
    // beforehand are written with whatever values `h` holds.
    SaveToBlob(db, BlobRow{QStringLiteral("gps_objects"), QStringLiteral("id"), rowId}, column,
               create_hard_file(h));
}

}  // namespace corvane
