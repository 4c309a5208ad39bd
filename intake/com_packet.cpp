/*
 * Turns the bytes of a COM-port device into a checked record, and the record into a row to store,
 * a live state and a log line. ComPacketFramer collects and checks the packet, decode_com_record()
 * decodes it, and com_row() makes the row or gives the reason to drop it. com_live_state() then
 * works from the decoded record, while the window functions work from the row.
 */
#include "intake/com_packet.h"

#include "intake/intake_objects.h"
#include "intake/message_texts.h"
#include "shell/codings.h"
#include "shell/language.h"
#include "shell/numtext.h"

namespace corvane {

QByteArray com_packet(const ComRecord& record)
{
    QByteArray p(reinterpret_cast<const char*>(record.data()), qsizetype(record.size()));
    // The CRC covers the record alone, so it is taken before anything is appended; 0x1234 goes out
    // as 0x34, 0x12, the order feed() reads back.
    const quint16 crc = calc_crc16(p);
    p.append(char(crc & 0xff));
    p.append(char(crc >> 8));
    return p;
}

// There is no search for a packet's start: bytes are counted from the last time the buffer was
// emptied. 10 buffered bytes and 9 more make 19, and all are dropped even if the first 18 were a
// good packet.
ComPacketFramer::Result ComPacketFramer::feed(const QByteArray& bytes)
{
    buffer_.append(bytes);
    if (buffer_.size() > kComPacketSize) {
        buffer_.clear();
        return Result::Overflow;
    }
    if (buffer_.size() < kComPacketSize)
        return Result::Partial;
    const auto* b = reinterpret_cast<const std::uint8_t*>(buffer_.constData());
    const quint16 sent = quint16(b[16] | b[17] << 8);
    const bool match = calc_crc16(buffer_.constData(), 16) == sent;
    // record_ changes only on a match, so after a bad CRC record() still gives its earlier
    // content.
    if (match)
        std::copy(b, b + 16, record_.begin());
    buffer_.clear();
    return match ? Result::Packet : Result::BadCrc;
}

DecodedRecord decode_com_record(const ComRecord& record)
{
    DecodedRecord d = decode_device_record(record_from16(record.data()), true);
    d.online = 0;
    d.sim = 0;
    if (d.type != RecordExtendedPosition) {
        d.system = 0;
        d.angle = 0;
    }
    if (d.type == RecordSensor && (d.message < 1 || d.message > 6)) {
        d.speed = 0;
        d.satellite = 0;
    }
    return d;
}

std::optional<pending_row> com_row(const DecodedRecord& d, int idObj, double localNow, double tzOffset,
                                   QString* dropReason)
{
    const auto drop = [dropReason](const QString& why) {
        if (dropReason)
            *dropReason = why;
        return std::nullopt;
    };
    if (!d.valid)
        return drop(d.reason);
    if (is_future_time(d.moment(), localNow, tzOffset))
        return drop(QStringLiteral("bad time"));
    RowValues v;
    v.fix() = d.fix();
    v.idObj = idObj;
    v.online = 0;
    v.sim = 0;
    return make_pending_row(v, localNow, false);
}

void com_live_state(IntakeObjects& objects, int index, const DecodedRecord& d, int idObj)
{
    if (index < 0 || d.type == RecordEvent)
        return;
    LiveObjectState& live = objects.live(index);
    // Sensor records are measured against the fuel time and positions against the position's time,
    // so a newer record of one kind does not make the other look old. An equal moment counts as
    // not newer.
    const double last = d.type == RecordSensor ? live.fuelNowTime : live.pos.moment();
    if (!(d.moment() > last))
        return;
    if (d.type == RecordSensor) {
        // Cleared first, so a sensor kind other than 4 and 6 leaves both fuel values at -1.
        live.fuelNow1 = -1;
        live.fuelNow2 = -1;
        live.fuelNowTime = 0;
        if (d.message == 4) {
            live.fuelNow1 = d.speed >= 0 ? objects.calc_fuel(d.speed, idObj) : -1;
            live.fuelNowTime = d.moment();
        } else if (d.message == 6) {
            // Kind 6 packs two 16-bit readings into speed: 0x00C80064 gives 100 from the low half
            // and, when bit 5 of satellite is set, 200 from the high half.
            live.fuelNow1 = objects.calc_fuel(d.speed & 0xffff, idObj);
            if (d.satellite & 0x20)
                live.fuelNow2 = objects.calc_fuel2((d.speed >> 16) & 0xffff, idObj);
        }
        return;
    }
    LivePosition& p = live.pos;
    // Read before the copy and written back after it, so the object keeps its own sim whatever the
    // record's fix holds.
    const qint32 sim = p.sim;
    p.fix() = d.fix();
    p.message = 255;
    p.online = 0;
    p.sim = sim;
    p.contr = QStringLiteral("NOP");
    p.contrFlag = false;
    p.lcontr = 0;
}

QString com_window_text(const pending_row& row, const IntakeObjects* objects)
{
    const QString online = row.online == QLatin1String("1") ? QStringLiteral("Online") : QStringLiteral("Offline");
    const int code = row.message.toInt();
    if (code == 255) {
        // The letter is put before the number, which keeps its sign: a lat of "-12.5" shows as
        // S-12.5.
        const bool south = parseDouble(row.lat) < 0;
        const bool west = parseDouble(row.lon) < 0;
        const QString key = row.starter == QLatin1String("0") ? QStringLiteral("On") : QStringLiteral("Off");
        return QLatin1Char(' ') + QLatin1String(south ? "S" : "N") + row.lat + QLatin1Char(' ')
            + QLatin1String(west ? "W" : "E") + row.lon + QStringLiteral(" alt=") + row.height
            + QStringLiteral(" sp=") + row.speed + QStringLiteral(" sat=") + row.satellite
            + QStringLiteral(" sys=") + row.system + QStringLiteral(" ang=") + row.angle
            + QStringLiteral(" key=") + key + QStringLiteral(" (") + online + QLatin1Char(')');
    }
    QString t;
    if (code == 4) {
        t = restr(836) + row.speed + restr(837);
    } else if (code == 6) {
        const qint64 speed = row.speed.toLongLong();
        const qint64 satellite = row.satellite.toLongLong();
        t = restr(838) + QString::number(speed & 0xffff);
        if (satellite & 0x20)
            t += QStringLiteral(" / ") + QString::number((speed >> 16) & 0xffff);
        t += restr(839) + restr(840) + NumText(supply_voltage(satellite)) + restr(841);
    } else {
        return row_window_text(row, EntryForm::Download, objects);
    }
    return QLatin1Char(' ') + t + QStringLiteral(" (") + online + QStringLiteral(") ");
}

mess_auto com_window_entry(const pending_row& row, double tzOffset, const IntakeObjects* objects)
{
    mess_auto e;
    e.msgTime = row.msgTime - tzOffset;
    e.recvTime = row.recvTime;
    e.idObj = row.id_obj.toInt();
    e.text = com_window_text(row, objects);
    return e;
}

}  // namespace corvane
