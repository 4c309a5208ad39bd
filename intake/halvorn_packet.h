#pragma once
// The packets of the link to the security program Halvorn (its map
// service): an 11-byte header (0x88, the command, the total length, four
// zero bytes, the CRC-16/XMODEM of the packet taken with its own two bytes
// zero) and the command's payload; every number little-endian.
//
// Received bytes are framed by the length field: several packets in one
// read are taken apart and a packet split over reads waits for its rest.
// A packet whose CRC holds is taken at once. A packet with a wrong CRC is
// still taken as it is (the security program's packets are used as they
// come) unless a packet of ours (1006, 1010, 1011 with a length that fits
// and a CRC that holds) starts inside it: then it was cut short, and only
// the bytes before that start are dropped. Bytes before a marker and a
// marker whose length cannot be framed (below the header or above
// kHalvornMaxPacket) are dropped up to the next marker whose length can be
// (or is not here yet), as one piece however many markers out of range lie
// between, so one cut packet or a few stray bytes never cost the packets
// that follow, and a run of junk costs one piece, not one per stray marker.
//
// No packet waits longer than kHalvornGiveUpMs for its rest, counted from
// the arrival of its first byte (not from the last byte, so a trickle of
// bytes cannot keep a cut packet open): a packet still not whole by then
// is given up, only its marker is dropped, and framing goes on with the
// bytes after it. A whole packet with a wrong CRC that waits only because
// a packet of ours may be starting inside it is taken as it is once that
// inner start is as old. So once no byte has come for kHalvornGiveUpMs,
// nothing is left in the buffer.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <utility>

#include "shell/form_defaults.h"

namespace corvane {

inline constexpr quint8 kHalvornMarker = 0x88;
inline constexpr int kHalvornHeader = 11;
inline constexpr int kHalvornMaxPacket = 4096;
// How long a packet may take to arrive whole (the tracker server's quiet
// time before it decides on what it holds).
inline constexpr int kHalvornGiveUpMs = 1500;

enum class HalvornCommand : quint16 {
    Ping = 6005,         // sent: the link check
    SetFormat = 6009,    // sent: the message format (2)
    SetCoords = 6012,    // sent: the answer to a coordinate request
    PingAnswer = 1006,   // received: the answer to the ping
    Event = 1010,        // received: a security event
    CoordRequest = 1011, // received: a coordinate request
};

// Packet lengths of the commands with a fixed layout.
inline constexpr int kHalvornFormatLength = 12;
inline constexpr int kHalvornCoordsLength = 22;
inline constexpr int kHalvornEventLength = 226;
inline constexpr int kHalvornRequestLength = 22;
// The text fields of an event: 101 bytes each, of which the first 100 count.
inline constexpr int kHalvornTextField = 101;
inline constexpr int kHalvornTextUsed = 100;

// A whole packet: header with the CRC, then the payload.
QByteArray halvorn_packet(quint16 command, const QByteArray& payload = {});
QByteArray halvorn_ping();    // 6005
QByteArray halvorn_format();  // 6009 with format 2
QByteArray halvorn_coords(float lat, float lon, quint16 object, quint8 partition);  // 6012

// The log line's head of each packet sent ("6005пинг" and so on).
QString halvorn_sent_text(quint16 command);

// Bytes as two upper-case hexadecimal digits and a space each.
QString halvorn_hex(const QByteArray& bytes);

// How many received bytes a line of the link log shows.
inline constexpr int kHalvornLogBytes = 64;
// The link log's line of received bytes: halvorn_hex of the first
// kHalvornLogBytes, and after more bytes than that "…(N байт)" with their
// whole count, so a long run of dropped bytes costs one short line.
QString halvorn_hex_line(const QByteArray& bytes);

// A security event (command 1010). Code 0xFFFF is kept as 255.
struct HalvornEvent {
    int code = 0;
    int object = 0;
    int partition = 0;
    float lat = 0;
    float lon = 0;
    QString address;  // double quotes already single quotes
    QString name;
};

// A coordinate request (command 1011).
struct HalvornRequest {
    int object = 0;
    int partition = 0;
};

// One received packet as the link reads it.
struct HalvornReceived {
    enum class Kind { Other, PingAnswer, Event, CoordRequest };
    Kind kind = Kind::Other;  // Other: a short packet or an unknown command
    HalvornEvent event;
    HalvornRequest request;
    QString logLine;  // the link log's line (without the time), bytes by halvorn_hex_line
};

// Reads one framed packet; `names` gives the event texts of the log line.
HalvornReceived decode_halvorn_packet(const QByteArray& packet, const QList<HalvornEventName>& names);

// What the status log (and so log.txt) says of dropped bytes, whatever the
// peer sends. Within a window of kIntervalMs, the first kToldPerInterval
// dropped pieces get a line of their own; the pieces past them are only
// counted, and told in one line ("Halvorn: отброшено ещё N байт (кусков:
// M)") when the window ends or the link closes. A window that ended with
// pieces counted is followed at once by one that counts from its first
// piece, so a peer that sends junk without end costs one line every
// kIntervalMs; a window with nothing counted lets the next piece be told
// again. Times are milliseconds of one monotonic clock.
class HalvornJunkReport {
public:
    static constexpr qint64 kIntervalMs = 10000;
    static constexpr int kToldPerInterval = 5;

    // The line due at `nowMs` when the window has ended (empty for none);
    // called before piece() and when dueMs() comes.
    QString check(qint64 nowMs);
    // A dropped piece of `bytes` bytes at `nowMs`: true when its own line
    // is to be written, false when it is counted.
    bool piece(qsizetype bytes, qint64 nowMs);
    // When check() has a line to give: -1 while nothing is counted.
    qint64 dueMs() const { return pieces_ > 0 ? windowStart_ + kIntervalMs : -1; }
    // The link closes: the line of what is counted (empty for nothing),
    // and the next piece starts a fresh window.
    QString end();

private:
    QString summary();

    bool windowOpen_ = false;
    qint64 windowStart_ = 0;
    int told_ = 0;      // pieces told with their own line in this window
    int pieces_ = 0;    // counted and not told yet
    qint64 bytes_ = 0;  // their bytes
};

// The receive buffer of the link. Times are milliseconds of one monotonic
// clock; callers that give none (all 0) never see a packet given up.
class HalvornFramer {
public:
    enum class Status {
        Packet,    // a whole packet taken out
        NeedMore,  // nothing whole yet
        Bad,       // a length that cannot be framed: its bytes up to the next marker that can be dropped
        Skipped,   // bytes of no packet (stray, or a packet cut short) dropped
        GivenUp,   // a packet not whole within kHalvornGiveUpMs: its marker dropped
    };

    void append(const QByteArray& bytes, qint64 nowMs = 0);
    // The next packet; Bad, Skipped and GivenUp put the bytes dropped into
    // *packet. After Bad and Skipped the buffer is empty or starts with a
    // marker; after GivenUp it starts with the bytes that followed the
    // marker given up.
    Status next(QByteArray* packet, qint64 nowMs = 0);
    // After next() gave NeedMore: the milliseconds from `nowMs` until the
    // waiting packet is given up (0: due now); -1 when nothing waits.
    qint64 msUntilGiveUp(qint64 nowMs) const;
    void clear();
    // The bytes of an unfinished packet, taken out (at the connection's end).
    QByteArray takeRest();
    qsizetype pending() const { return buffer_.size(); }

private:
    enum class Start { No, Partial, Whole };
    // Whether a packet of ours starts at `at`: Whole when all of it is
    // here and its CRC holds, Partial when what is here fits one so far.
    Start startAt(qsizetype at) const;
    // The first marker at or after `from` whose length frames or is not
    // here yet; -1 for none. Markers with a length out of range in between
    // go with the bytes around them, so a run of junk is one piece.
    qsizetype nextStart(qsizetype from) const;
    Status drop(qsizetype count, QByteArray* packet, Status status = Status::Skipped);
    Status take(int length, QByteArray* packet);
    // When the byte at `offset` arrived.
    qint64 arrivalOf(qsizetype offset) const;

    QByteArray buffer_;
    // The buffer's bytes [previous end, end) arrived at `at`.
    struct Arrival {
        qsizetype end = 0;
        qint64 at = 0;
    };
    QList<Arrival> arrivals_;
    // The arrival that the packet waiting now is timed from.
    qint64 waitingSince_ = 0;
};

}  // namespace corvane
