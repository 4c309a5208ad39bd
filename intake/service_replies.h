#pragma once
// The replies a download through the remote service reads, taken apart:
// the generation-1 object record and message pages ("$GET" packets), the
// generation-5 message parts and the object parameters. Pure functions on
// bytes: every length is checked against the reply, nothing reads past it.
#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

namespace corvane {

// Big-endian reads; 0 when the bytes are not there.
quint32 be32_at(const QByteArray& b, qsizetype at);
quint16 be16_at(const QByteArray& b, qsizetype at);

// One object of the generation-1 object list (the record from byte 12).
struct ServiceObjectV1 {
    QString name;
    qint32 id = 0;
    QString plate;
    float chargeFuel = 0;
    QString description;  // as sent ("#base64#" is decoded by the synchronisation)
    QByteArray drivers;
    int minfuel = 0, maxfuel = 0, capacity = 0, maxspeed = 0;
    QByteArray options;
};
// False when the reply is too short for its lengths.
bool parse_object_v1(const QByteArray& reply, ServiceObjectV1* out);

// One "$GET" packet of a message page.
struct GetPacket {
    quint32 id = 0;       // bytes 8..11
    QByteArray device;    // bytes 12 .. length-3
};
// The packets of a page. A piece between two "$GET" marks is a packet when
// its last two bytes are the frame CRC of the bytes before them; otherwise
// the mark belonged to a device packet and the piece runs on to the next
// mark. The last piece is taken as it is.
QVector<QByteArray> split_get_packets(const QByteArray& reply);
// The number of packets split_get_packets finds.
int count_get_packets(const QByteArray& reply);
// The id and device packet of one "$GET" packet (empty device when short).
GetPacket read_get_packet(const QByteArray& packet);

// Generation 5: the records of a message part, from byte 12:
// [id BE32][length BE16][data]. 16-byte data get "$" and 1 in front.
struct V5Record {
    quint32 id = 0;
    QByteArray packet;
};
struct V5Records {
    QVector<V5Record> records;
    bool cut = false;  // a record ran past the reply's end (dropped, the rest too)
};
V5Records split_v5_reply(const QByteArray& reply);

// Generation 5: the object parameters (command 33, 0x10), from byte 7.
struct ServiceParameters {
    QString name;
    QString client;
    QString description;
    quint16 rest = 0;      // K
    bool full = false;     // K > 2: the fields below came
    QString plate;
    float chargeFuel = 10.0f;
    QByteArray drivers;
    int minfuel = 0, maxfuel = 4096, capacity = 40, maxspeed = 200;
    QByteArray options;
    QString imeis;
};
bool parse_parameters(const QByteArray& reply, ServiceParameters* out);

}  // namespace corvane
