// Records stored per second by the tracker server with 200 concurrent
// devices, against a bare multi-row INSERT (500 rows per statement) of the
// same rows on the same private server in the same run. Two packet shapes:
// one record a packet (trackers online) and ten. Prints a ratio for each.
//
//   bench_tracker_server [peers=200] [records per device=500] [records per packet: both]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <latch>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "data/connection.h"
#include "data/schema.h"
#include "intake/descramble.h"
#include "intake/pending_row.h"
#include "intake/row_statement.h"
#include "intake/tracker_packet.h"
#include "intake/tracker_server.h"
#include "platform/private_db_server.h"
#include "shell/daycount.h"

using namespace corvane;

namespace {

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
    b[0] = std::uint8_t(d | 1 << 5);
    b[1] = std::uint8_t(h);
    b[2] = std::uint8_t(mi | (mo >> 2) << 6);
    b[3] = std::uint8_t(s | (mo & 3) << 6);
    b[4] = std::uint8_t(y - 2000);
    b[5] = std::uint8_t(40 + salt % 30) | 0x80;
    b[6] = std::uint8_t(salt % 60) | 0x40;
    b[7] = std::uint8_t(salt % 100);
    b[8] = std::uint8_t(30 + salt % 50);
    b[9] = std::uint8_t(salt % 60);
    b[10] = std::uint8_t(salt % 97);
    b[11] = std::uint8_t(salt % 120);
    b[13] = std::uint8_t(salt % 200);
    r.values.idObj = device;
    r.values.setMoment(t);
    return r;
}

QByteArray make_packet(quint16 device, quint16 no, const std::vector<Record>& recs)
{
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
        b[14] = selector++;
        const DeviceRecordBytes s = descramble_record(b);
        p.append(reinterpret_cast<const char*>(s.data()), 17);
    }
    const quint16 crc = tracker_crc(p.constData(), p.size(), default_device_password());
    p.append(char(crc >> 8));
    p.append(char(crc));
    return p;
}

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

qint64 count_rows(QSqlDatabase& db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM gps_coords")) && q.next() ? q.value(0).toLongLong() : -1;
}

int fail(const QString& what)
{
    std::fprintf(stderr, "bench_tracker_server: %s\n", qPrintable(what));
    return 1;
}

double failed(const QString& what)
{
    fail(what);
    return -1;
}

}  // namespace

// One shape: `packets` packets of `perPacket` records from each of `peers`
// devices. Returns the ratio, or a negative number after a failure.
double run_shape(const ConnectionParams& params, QSqlDatabase& db, int peers, int packets, int perPacket)
{
    QString error;
    // The rows of the run: every device, every packet, every record.
    const double base = Now() - 2.0;
    std::vector<std::vector<QByteArray>> wire(static_cast<size_t>(peers));
    PendingRows all;
    for (int p = 0; p < peers; ++p) {
        const quint16 device = quint16(100 + p);
        for (int k = 0; k < packets; ++k) {
            std::vector<Record> recs;
            for (int r = 0; r < perPacket; ++r) {
                const int n = k * perPacket + r;
                recs.push_back(make_record(device, base + n / 86400.0, p * 7919 + n));
                all.append(make_pending_row(recs.back().values, Now(), false));
            }
            wire[size_t(p)].push_back(make_packet(device, quint16(k + 1), recs));
        }
    }
    const qint64 total = all.size();

    // Baseline: the same number of rows through 500-row INSERT statements.
    QElapsedTimer t;
    t.start();
    for (qsizetype at = 0; at < all.size(); at += 500) {
        PendingRows chunk = all.mid(at, 500);
        const FlushResult r = flush_rows(db, chunk, TableForm::Shared, 0);
        if (!r.ok)
            return failed(QStringLiteral("baseline insert: ") + r.error);
    }
    const double baselineSeconds = t.nsecsElapsed() / 1e9;
    if (count_rows(db) != total)
        return failed(QStringLiteral("baseline stored a different number of rows"));
    QSqlQuery(db).exec(QStringLiteral("TRUNCATE TABLE gps_coords"));

    // The server with `peers` devices sending at once, each waiting for the
    // answer to a packet before it sends the next.
    TrackerServer server;
    TrackerServerConfig config;
    config.address = QHostAddress::LocalHost;
    config.port = 0;
    config.database = params;
    if (!server.start(config, &error))
        return failed(QStringLiteral("server: ") + error);
    // The server's complaints, straight from its thread.
    QObject::connect(
        &server, &TrackerServer::statusLine, &server,
        [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); }, Qt::DirectConnection);
    const quint16 port = server.port();
    std::atomic<int> failures{0};
    std::latch ready(peers + 1);
    std::vector<std::thread> threads;
    for (int p = 0; p < peers; ++p) {
        threads.emplace_back([&, p] {
            const int fd = connect_to(port);
            ready.arrive_and_wait();
            if (fd < 0) {
                std::fprintf(stderr, "device %d: no connection\n", p);
                ++failures;
                return;
            }
            int sent = 0;
            for (const QByteArray& packet : wire[size_t(p)]) {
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
    t.restart();
    ready.arrive_and_wait();
    for (std::thread& th : threads)
        th.join();
    const double serverSeconds = t.nsecsElapsed() / 1e9;
    const qint64 batches = server.storedBatches();
    server.stop();
    if (failures.load() > 0)
        return failed(QStringLiteral("%1 devices did not get every answer").arg(failures.load()));
    if (count_rows(db) != total)
        return failed(QStringLiteral("the server stored %1 rows of %2").arg(count_rows(db)).arg(total));

    const double baselineRate = total / baselineSeconds;
    const double serverRate = total / serverSeconds;
    std::printf("rows: %lld (%d devices x %d packets x %d records)\n", static_cast<long long>(total), peers, packets,
                perPacket);
    std::printf("bare INSERT, 500 rows a statement: %.0f rows/s\n", baselineRate);
    std::printf("tracker server, %d devices:        %.0f rows/s (%.0f rows an INSERT)\n", peers, serverRate,
                batches > 0 ? double(total) / double(batches) : 0.0);
    std::printf("ratio (%d record%s a packet): %.2f\n", perPacket, perPacket == 1 ? "" : "s",
                serverRate / baselineRate);
    std::fflush(stdout);
    QSqlQuery(db).exec(QStringLiteral("TRUNCATE TABLE gps_coords"));
    return serverRate / baselineRate;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int peers = argc > 1 ? std::atoi(argv[1]) : 200;
    const int perDevice = argc > 2 ? std::atoi(argv[2]) : 500;
    const int onlyShape = argc > 3 ? std::atoi(argv[3]) : 0;

    QTemporaryDir dir(QStringLiteral("/tmp/cvb-XXXXXX"));
    PrivateDbServer dbServer(dir.filePath(QStringLiteral("data")));
    QString error;
    if (!dbServer.start(&error))
        return fail(error);
    struct Stop {
        PrivateDbServer& s;
        ~Stop() { s.stop(); }
    } stopServer{dbServer};

    ConnectionParams params;
    params.privateServer = true;
    params.socketPath = dbServer.socketPath();
    {
        ScopedConnection admin(params, QStringLiteral("bench_admin"));
        QSqlQuery q(admin.db());
        if (!admin.isOpen() || !q.exec(QStringLiteral("CREATE DATABASE bench DEFAULT CHARACTER SET cp1251")))
            return fail(QStringLiteral("create database: ") + admin.error() + q.lastError().text());
    }
    params.database = QStringLiteral("bench");
    ScopedConnection conn(params, QStringLiteral("bench_main"));
    if (!conn.isOpen())
        return fail(conn.error());
    QSqlDatabase db = conn.db();
    const SchemaResult schema = createSchema(db);
    if (!schema.ok())
        return fail(schema.errors.join(QLatin1Char('\n')));

    int failures = 0;
    for (const int perPacket : {1, 10}) {
        if (onlyShape > 0 && perPacket != onlyShape)
            continue;
        if (run_shape(params, db, peers, perDevice / perPacket, perPacket) < 0)
            ++failures;
    }
    return failures > 0 ? 1 : 0;
}
