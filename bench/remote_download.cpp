// A mode-4 download of 100,000 rows (another workstation's gps_coords into
// the local one, pages of 200, through the whole download: keyset pages,
// row checks, the exactly-once store) against the obvious client way of
// copying the same rows between the same two databases in the same run:
// the `mariadb` client reads the remote rows (tab-separated, to a pipe)
// and this program stores them into the local table through multi-row
// INSERTs of 500 rows. Prints the ratio of the download's rows per second
// to the client way's; for comparison also `INSERT ... SELECT` inside the
// server, which no download from another server can approach.
//
//   bench_remote_download [rows=100000] [page=200]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <cstdlib>

#include "bench/support/bench_database.h"
#include "shell/strings.h"
#include "data/schema.h"
#include "intake/remote_download.h"
#include "shell/daycount.h"

using namespace corvane;

namespace {

const char kProgram[] = "bench_remote_download";
// This one list serves the fill, the client's SELECT and all the INSERTs. Values are matched to it
// by position, so adding or moving a column here also means changing the tuple that main builds
// for the remote rows.
const char kColumns[] = "id_obj, datetime, date, time, lat, lon, height, speed, message, satellite, starter, online";

// On failure the server's message is joined with the start of the statement. The cut at 120
// characters matters because a batch holds hundreds of rows in one string.
bool exec(QSqlDatabase db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    *error = q.lastError().text() + QStringLiteral(" in: ") + sql.left(120);
    return false;
}

// A failed query gives -1, which is no possible row count, so main's comparisons with the expected
// number catch a failed count as well as a wrong one.
qint64 count(QSqlDatabase db, const QString& table)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && q.next() ? q.value(0).toLongLong() : -1;
}

// The client way: `mariadb` prints the remote rows, and they are stored in
// the local table through multi-row INSERTs of 500 rows. Rows stored, or -1
// with *error.
qint64 clientCopy(QSqlDatabase db, const BenchDatabase& database, QString* error)
{
    QProcess client;
    client.setReadChannel(QProcess::StandardOutput);
    // --batch separates fields by tabs and ends each row with a newline, --skip-column-names keeps
    // a heading line from being stored as a row, and --quick prints rows as they arrive instead of
    // holding the whole result first. Reading and storing can therefore overlap.
    client.start(QStringLiteral("mariadb"),
                 {QStringLiteral("--no-defaults"), QStringLiteral("--socket=") + database.socketPath(),
                  QStringLiteral("--user=root"), QStringLiteral("--default-character-set=utf8mb4"),
                  QStringLiteral("--batch"), QStringLiteral("--skip-column-names"), QStringLiteral("--quick"),
                  QStringLiteral("remote"), QStringLiteral("-e"),
                  QStringLiteral("SELECT %1 FROM gps_coords").arg(QLatin1String(kColumns))});
    if (!client.waitForStarted()) {
        *error = QStringLiteral("mariadb did not start");
        return -1;
    }
    const QString head = QStringLiteral("INSERT INTO gps_coords (%1) VALUES ").arg(QLatin1String(kColumns));
    QString sql;
    int inBatch = 0;
    qint64 stored = 0;
    QByteArray pending;
    // An empty batch counts as success, so the final call also works when the row count is a
    // multiple of 500. stored grows after the INSERT has succeeded. The old text stays in sql,
    // because take starts it afresh when inBatch is 0.
    const auto flush = [&]() {
        if (inBatch == 0)
            return true;
        if (!exec(db, sql, error))
            return false;
        stored += inBatch;
        inBatch = 0;
        return true;
    };
    // Turns one printed line into a value tuple of the current batch. For rows 1 to 499 the count
    // test alone gives true; the 500th makes it call flush, and false then means a failed INSERT
    // with *error already set.
    const auto take = [&](const QByteArray& line) {
        if (inBatch == 0)
            sql = head;
        else
            sql += QLatin1Char(',');
        sql += QLatin1Char('(');
        const QList<QByteArray> fields = line.split('\t');
        for (int i = 0; i < fields.size(); ++i) {
            if (i > 0)
                sql += QLatin1Char(',');
            // The client prints an SQL NULL as the bare word, so that word goes in unquoted. Other
            // fields, numbers included, pass through sqlQuote, and the server converts them to the
            // column's type.
            sql += fields[i] == "NULL" ? QStringLiteral("NULL") : sqlQuote(QString::fromUtf8(fields[i]));
        }
        sql += QLatin1Char(')');
        return ++inBatch < 500 || flush();
    };
    for (;;) {
        const bool more = client.waitForReadyRead(-1);
        // Read even when the wait returned false, since the last bytes can arrive together with
        // the end of the process. That is why more is tested after the complete lines have been
        // taken.
        pending += client.readAllStandardOutput();
        qsizetype from = 0;
        for (qsizetype nl = pending.indexOf('\n'); nl >= 0; nl = pending.indexOf('\n', from)) {
            if (!take(pending.mid(from, nl - from)))
                return -1;
            from = nl + 1;
        }
        // Keeps an unfinished row for the next chunk: if the output so far stops in the middle of
        // row 8, rows up to 7 are stored and the start of row 8 stays in pending.
        pending.remove(0, from);
        if (!more)
            break;  // the client has ended (or failed: see its exit code)
    }
    client.waitForFinished(-1);
    // The output ends in the same way after success and after an error, so the exit code has to
    // decide, before the last batch is stored.
    if (client.exitCode() != 0) {
        *error = QString::fromLocal8Bit(client.readAllStandardError());
        return -1;
    }
    // Stores what is left under 500 rows: of 1,200 rows the loop stores two batches and this call
    // the last 200.
    return flush() ? stored : -1;
}

// Drops the download's notices, so no display work enters the measured time. Just the latest
// failure text is kept, for main's message when the row counts differ.
struct QuietSink : DownloadSink {
    QString lastFailure;
    void status(const QString&, bool) override {}
    void progress(int, int) override {}
    void breakButton(bool) override {}
    void counter(qint64) override {}
    void objectsSynced(const QVector<obj>&, const QVector<qint32>&) override {}
    void objectRenamed(qint32, qint32) override {}
    void liveStates(const LiveUpdates&) override {}
    void messages(const mess_auto_array&) override {}
    void failure(const QString& text) override { lastFailure = text; }
};

}  // namespace

// Fills the remote database, then times three copies of the same rows into the local table. The
// table is emptied between the copies and its rows are counted after each, so a figure is printed
// only when all three stored the full number.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int page = argc > 2 ? std::atoi(argv[2]) : kWorkstationPage;

    BenchDatabase database;
    QString error;
    if (!database.start(&error))
        return bench_fail(kProgram, error);
    QSqlDatabase db = database.db();
    // The other workstation: a second database of the same server.
    if (!exec(db, QStringLiteral("CREATE DATABASE remote DEFAULT CHARACTER SET cp1251"), &error))
        return bench_fail(kProgram, error);
    ConnectionParams remoteParams = database.params();
    remoteParams.database = QStringLiteral("remote");
    {
        // The block ends the filling connection's scope before any timing starts. r, a second
        // handle on that connection, is declared later and so destroyed first.
        ScopedConnection remote(remoteParams, QStringLiteral("bench_remote"));
        if (!remote.isOpen())
            return bench_fail(kProgram, remote.error());
        QSqlDatabase r = remote.db();
        const SchemaResult made = createSchema(r);
        if (!made.ok())
            return bench_fail(kProgram, made.errors.join(QLatin1Char('\n')));
        // Rounding down to a whole day starts the rows at midnight, 30 days back. At 8,640 rows a
        // day, 100,000 rows cover about 11.6 days and end before today; 259,200 would fill the 30
        // days.
        const double first = std::floor(Now()) - 30;
        for (int at = 0; at < rows; at += 1000) {
            QString sql = QStringLiteral("INSERT INTO gps_coords (%1) VALUES ").arg(QLatin1String(kColumns));
            // The upper bound shortens the last batch: 2,500 rows go in as 1,000, 1,000 and 500.
            // Object ids run from 1 to 50 in turn, so one object gets a row every 500 seconds.
            for (int i = at; i < std::min(rows, at + 1000); ++i) {
                const double t = first + i / 8640.0;  // one row each 10 s
                if (i > at)
                    sql += QLatin1Char(',');
                sql += QStringLiteral("(%1, NOW(), '%2', '%3', %4, %5, %6, %7, 255, 9, 0, 1)")
                           .arg(1 + i % 50)
                           .arg(dec_date(t), fromDayCount(t).time().toString(QStringLiteral("HH:mm:ss")))
                           .arg(55.0 + (i % 1000) / 10000.0)
                           .arg(37.0 + (i % 777) / 10000.0)
                           .arg(100 + i % 50)
                           .arg(i % 90);
            }
            if (!exec(r, sql, &error))
                return bench_fail(kProgram, error);
        }
    }

    // For comparison: the server copies the rows itself.
    QElapsedTimer clock;
    clock.start();
    if (!exec(db,
              QStringLiteral("INSERT INTO gps_coords (%1) SELECT %1 FROM remote.gps_coords").arg(QLatin1String(kColumns)),
              &error))
        return bench_fail(kProgram, error);
    const double serverSeconds = clock.nsecsElapsed() / 1e9;
    if (count(db, QStringLiteral("gps_coords")) != rows)
        return bench_fail(kProgram, QStringLiteral("INSERT ... SELECT copied %1 rows").arg(count(db, "gps_coords")));
    if (!exec(db, QStringLiteral("TRUNCATE TABLE gps_coords"), &error))
        return bench_fail(kProgram, error);

    // The baseline: the client way.
    clock.restart();
    const qint64 copied = clientCopy(db, database, &error);
    // Taken before the checks, so the counting query below adds nothing to the client way's time.
    const double baselineSeconds = clock.nsecsElapsed() / 1e9;
    if (copied < 0)
        return bench_fail(kProgram, QStringLiteral("the client way: ") + error);
    if (copied != rows || count(db, QStringLiteral("gps_coords")) != rows)
        return bench_fail(kProgram, QStringLiteral("the client way stored %1 rows").arg(count(db, "gps_coords")));
    if (!exec(db, QStringLiteral("TRUNCATE TABLE gps_coords"), &error))
        return bench_fail(kProgram, error);

    DownloadJob job;
    job.mode = DataSource::OtherWorkstation;
    job.choice.kind = DownloadChoiceKind::NewData;
    job.choice.sync = false;
    job.local = database.params();
    job.remote = remoteParams;
    job.pageSize = page;
    job.localNow = Now();
    job.autoTracking = true;
    QuietSink sink;
    // An atomic can't be copied, so the download can only refer to this one; it must outlive the
    // download, as must the sink. It stays false throughout, so the run is never asked to stop.
    std::atomic_bool noBreak{false};
    clock.restart();
    RemoteDownload download(std::move(job), sink, noBreak);
    const DownloadOutcome outcome = download.run();
    const double downloadSeconds = clock.nsecsElapsed() / 1e9;
    // The download's own count and the table's must both match, so rows reported but not stored,
    // or stored twice, end the run without a ratio.
    if (outcome.rows != rows || count(db, QStringLiteral("gps_coords")) != rows)
        return bench_fail(kProgram, QStringLiteral("the download stored %1 rows of %2 (%3)")
                                        .arg(outcome.rows)
                                        .arg(rows)
                                        .arg(sink.lastFailure));

    const double baselineRate = rows / baselineSeconds;
    const double downloadRate = rows / downloadSeconds;
    std::printf("rows: %d, page: %d\n", rows, page);
    std::printf("mariadb client + 500-row INSERTs: %.0f rows/s (%.2f s)\n", baselineRate, baselineSeconds);
    std::printf("mode-4 download:                  %.0f rows/s (%.2f s)\n", downloadRate, downloadSeconds);
    std::printf("for comparison, INSERT ... SELECT inside the server: %.0f rows/s (%.2f s)\n", rows / serverSeconds,
                serverSeconds);
    // Above 1 the download is the faster one. With 100,000 rows in 2.0 s against 1.6 s, the rates
    // are 50,000 and 62,500 rows/s and the ratio is 0.800.
    std::printf("ratio download / client way (rows per second): %.3f\n", downloadRate / baselineRate);
    return 0;
}
