/*
 * Builds the traffic of many tracking devices in advance, plays it against a server over loopback,
 * and measures plain database inserts of the matching rows for comparison. One loop makes both the
 * packets and the rows, so the two sides carry the same number of records. Since everything is
 * prepared beforehand, the timed parts hold only sending and waiting, or inserting. The insert
 * measurements share the gps_coords table and empty it after a successful run, so they must not
 * overlap with each other or with a running load.
 */
#include "bench/support/tracker_load.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <latch>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "intake/descramble.h"
#include "intake/row_statement.h"
#include "intake/tracker_packet.h"
#include "intake/tracker_server.h"
#include "shell/daycount.h"

namespace corvane {
namespace {

// One record in two forms: the bytes before scrambling, and the values for the direct insert.
struct Record {
    DeviceRecordBytes plain;
    RowValues values;
};

// A position record of device `device` at moment t.
Record make_record(int device, double t, int salt)
{
    int y, mo, d, h, mi, s, ms;
    DecodeDate(t, y, mo, d);
    DecodeTime(t, h, mi, s, ms);
    Record r;
    DeviceRecordBytes& b = r.plain;
    b.fill(0);
    // The day takes the low five bits, which hold 31, and bit 5 is set above it.
    b[0] = std::uint8_t(d | 1 << 5);
    b[1] = std::uint8_t(h);
    // The month is split over the top two bits of the minute and second bytes. December (12) gives
    // 3 here and 0 in the next byte; minutes and seconds stay below 64, so nothing overlaps.
    b[2] = std::uint8_t(mi | (mo >> 2) << 6);
    b[3] = std::uint8_t(s | (mo & 3) << 6);
    // The remainders keep the value under the added high bit: at most 69 here, and at most 59
    // under 0x40 in the next byte.
    b[4] = std::uint8_t(y - 2000);
    b[5] = std::uint8_t(40 + salt % 30) | 0x80;
    b[6] = std::uint8_t(salt % 60) | 0x40;
    b[7] = std::uint8_t(salt % 100);
    b[8] = std::uint8_t(30 + salt % 50);
    b[9] = std::uint8_t(salt % 60);
    b[10] = std::uint8_t(salt % 97);
    b[11] = std::uint8_t(salt % 120);
    b[13] = std::uint8_t(salt % 200);
    // Only the object and the moment are set for the direct insert.
    r.values.idObj = device;
    r.values.setMoment(t);
    return r;
}

QByteArray make_packet(quint16 device, quint16 no, const std::vector<Record>& recs)
{
    // A 20-byte header, with the device and packet numbers stored high byte first.
    QByteArray p(20, '\0');
    p[0] = '$';
    p[1] = 5;
    p[11] = 1;  // group 1
    p[15] = char(device >> 8);
    p[16] = char(device);
    p[17] = char(no >> 8);
    p[18] = char(no);
    std::uint8_t selector = std::uint8_t(device + no);
    for (const Record& r : recs) {
        DeviceRecordBytes b = r.plain;
        // Byte 14, left at zero by make_record, differs from record to record and wraps after 255.
        // It has to be set before the call below, which takes the whole record as input.
        b[14] = selector++;
        const DeviceRecordBytes s = descramble_record(b);
        p.append(reinterpret_cast<const char*>(s.data()), 17);
    }
    // Covers the header and all records, so it is computed before its own two bytes are appended.
    const quint16 crc = tracker_crc(p.constData(), p.size(), default_device_password());
    p.append(char(crc >> 8));
    p.append(char(crc));
    return p;
}

// Loops because send() may take only part of the data. MSG_NOSIGNAL turns a closed connection into
// an error return instead of a SIGPIPE that would end the benchmark.
bool send_all(int fd, const QByteArray& b)
{
    qsizetype done = 0;
    while (done < b.size()) {
        const ssize_t n = ::send(fd, b.constData() + done, size_t(b.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Waits for a full reply by its size alone, without looking at the content. A connection closed
// early gives 0 from recv() and counts as a failure.
bool read_reply(int fd)
{
    char buf[kTrackerReplySize];
    size_t got = 0;
    while (got < sizeof buf) {
        const ssize_t n = ::recv(fd, buf + got, sizeof buf - got, 0);
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    return true;
}

int connect_to(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Without TCP_NODELAY small packets could be held back for an acknowledgement, and the delay
    // would show up in the measured time.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

TrackerLoad make_tracker_load(int peers, int packets, int perPacket, int firstDevice)
{
    TrackerLoad load;
    load.peers = peers;
    load.packets = packets;
    load.perPacket = perPacket;
    // Moments start two days back and advance one second per record, so up to 172,800 records per
    // device stay in the past.
    const double base = Now() - 2.0;
    load.wire.resize(static_cast<size_t>(peers));
    for (int p = 0; p < peers; ++p) {
        // The wire format has 16 bits for the device, so firstDevice + peers - 1 must not exceed
        // 65535.
        const quint16 device = quint16(firstDevice + p);
        for (int k = 0; k < packets; ++k) {
            std::vector<Record> recs;
            for (int r = 0; r < perPacket; ++r) {
                // Runs on across packets: with 10 records per packet, record 3 of packet 2 (both
                // from 0) is n = 23, 23 s after the base.
                const int n = k * perPacket + r;
                recs.push_back(make_record(device, base + n / 86400.0, p * 7919 + n));
                load.rows.append(make_pending_row(recs.back().values, Now(), false));
            }
            load.wire[size_t(p)].push_back(make_packet(device, quint16(k + 1), recs));
        }
    }
    return load;
}

int drive_tracker_load(const TrackerLoad& load, quint16 port, double* seconds)
{
    std::atomic<int> failures{0};
    // One place for each device thread and one for this thread, so that all begin sending
    // together.
    std::latch ready(load.peers + 1);
    std::vector<std::thread> threads;
    for (int p = 0; p < load.peers; ++p) {
        threads.emplace_back([&, p] {
            const int fd = connect_to(port);
            // Arrives even when the connection failed; otherwise the latch would never open and
            // everyone would wait forever.
            ready.arrive_and_wait();
            if (fd < 0) {
                std::fprintf(stderr, "device %d: no connection\n", p);
                ++failures;
                return;
            }
            int sent = 0;
            for (const QByteArray& packet : load.wire[size_t(p)]) {
                // The next packet goes out only after the reply to the last one, so each device
                // has one packet under way. The first failure ends that device's run and adds one
                // to the count.
                if (!send_all(fd, packet) || !read_reply(fd)) {
                    std::fprintf(stderr, "device %d: packet %d not answered\n", p, sent + 1);
                    ++failures;
                    break;
                }
                ++sent;
            }
            ::close(fd);
        });
    }
    QElapsedTimer t;
    // Started before this thread arrives at the latch, so no packet can be sent ahead of the
    // clock.
    t.start();
    ready.arrive_and_wait();
    // The threads use load and locals of this function by reference, so they must end before it
    // returns.
    for (std::thread& th : threads)
        th.join();
    *seconds = t.nsecsElapsed() / 1e9;
    return failures.load();
}

double baseline_rows_per_second(QSqlDatabase& db, const TrackerLoad& load, QString* error)
{
    QElapsedTimer t;
    t.start();
    for (qsizetype at = 0; at < load.rows.size(); at += 500) {
        // A copy, because flush_rows takes a modifiable list and load must stay intact for further
        // samples. The last chunk may be shorter.
        PendingRows chunk = load.rows.mid(at, 500);
        const FlushResult r = flush_rows(db, chunk, TableForm::Shared, 0);
        if (!r.ok) {
            *error = QStringLiteral("baseline insert: ") + r.error;
            return -1;
        }
    }
    const double seconds = t.nsecsElapsed() / 1e9;
    // Compares with the whole table, so it must be empty at the start. The clock has already been
    // read, and counting costs the rate nothing.
    if (count_stored_rows(db) != load.rows.size()) {
        *error = QStringLiteral("baseline stored a different number of rows");
        return -1;
    }
    empty_stored_rows(db);
    return load.rows.size() / seconds;
}

double arrival_order_rows_per_second(QSqlDatabase& db, const TrackerLoad& load, int perStatement, QString* error)
{
    // load.rows holds each device's rows together, packet after packet.
    const qsizetype perDevice = load.peers > 0 ? load.rows.size() / load.peers : 0;
    PendingRows arrival;
    arrival.reserve(load.rows.size());
    // Takes one row of each device in turn, as if all were sending at once: 2 devices with 3 rows
    // each give the indexes 0, 3, 1, 4, 2, 5. This is done before the clock starts.
    for (qsizetype k = 0; k < perDevice; ++k)
        for (int d = 0; d < load.peers; ++d)
            arrival.append(load.rows[d * perDevice + k]);
    QElapsedTimer t;
    t.start();
    // perStatement must be positive for the loop to advance.
    for (qsizetype at = 0; at < arrival.size(); at += perStatement) {
        PendingRows chunk = arrival.mid(at, perStatement);
        const FlushResult r = flush_rows(db, chunk, TableForm::Shared, 0);
        if (!r.ok) {
            *error = QStringLiteral("arrival-order insert: ") + r.error;
            return -1;
        }
    }
    const double seconds = t.nsecsElapsed() / 1e9;
    empty_stored_rows(db);
    return arrival.size() / seconds;
}

double BaselineSamples::median() const
{
    if (rates.isEmpty())
        return 0;
    // Sorts a copy, so text() keeps listing the rates in the order they were measured.
    QList<double> sorted = rates;
    std::sort(sorted.begin(), sorted.end());
    const qsizetype n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
}

QString BaselineSamples::text() const
{
    QStringList each;
    for (const double r : rates)
        each << QString::number(qRound(r));
    return each.join(QStringLiteral(" / ")) + QStringLiteral(" rows/s");
}

bool sample_baseline(QSqlDatabase& db, const TrackerLoad& load, BaselineSamples& samples, QString* error)
{
    const double rate = baseline_rows_per_second(db, load, error);
    // A negative rate marks a failure; the samples stay as they were and *error is already filled
    // in.
    if (rate < 0)
        return false;
    samples.rates.append(rate);
    return true;
}

qint64 count_stored_rows(QSqlDatabase& db)
{
    QSqlQuery q(db);
    // The -1 of a failed query can't equal a row count, so the baseline's check fails too.
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM gps_coords")) && q.next() ? q.value(0).toLongLong() : -1;
}

void empty_stored_rows(QSqlDatabase& db)
{
    QSqlQuery(db).exec(QStringLiteral("TRUNCATE TABLE gps_coords"));
}

}  // namespace corvane
