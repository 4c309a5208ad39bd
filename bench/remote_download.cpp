// A mode-4 download of 100,000 rows (another workstation's gps_coords into
// the local one, pages of 200, through the whole download: keyset pages,
// row checks, the exactly-once store) against `INSERT ... SELECT` of the
// same rows between the same two databases in the same run. Prints the
// ratio of the download's rows per second to the INSERT ... SELECT's.
//
//   bench_remote_download [rows=100000] [page=200]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <cstdlib>

#include "bench/support/bench_database.h"
#include "data/schema.h"
#include "intake/remote_download.h"
#include "shell/daycount.h"

using namespace corvane;

namespace {

const char kProgram[] = "bench_remote_download";
const char kColumns[] = "id_obj, datetime, date, time, lat, lon, height, speed, message, satellite, starter, online";

bool exec(QSqlDatabase db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    *error = q.lastError().text() + QStringLiteral(" in: ") + sql.left(120);
    return false;
}

qint64 count(QSqlDatabase db, const QString& table)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && q.next() ? q.value(0).toLongLong() : -1;
}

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
        ScopedConnection remote(remoteParams, QStringLiteral("bench_remote"));
        if (!remote.isOpen())
            return bench_fail(kProgram, remote.error());
        QSqlDatabase r = remote.db();
        const SchemaResult made = createSchema(r);
        if (!made.ok())
            return bench_fail(kProgram, made.errors.join(QLatin1Char('\n')));
        const double first = std::floor(Now()) - 30;
        for (int at = 0; at < rows; at += 1000) {
            QString sql = QStringLiteral("INSERT INTO gps_coords (%1) VALUES ").arg(QLatin1String(kColumns));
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

    // Baseline: the server copies the rows itself.
    QElapsedTimer clock;
    clock.start();
    if (!exec(db,
              QStringLiteral("INSERT INTO gps_coords (%1) SELECT %1 FROM remote.gps_coords").arg(QLatin1String(kColumns)),
              &error))
        return bench_fail(kProgram, error);
    const double baselineSeconds = clock.nsecsElapsed() / 1e9;
    if (count(db, QStringLiteral("gps_coords")) != rows)
        return bench_fail(kProgram, QStringLiteral("INSERT ... SELECT copied %1 rows").arg(count(db, "gps_coords")));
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
    std::atomic_bool noBreak{false};
    clock.restart();
    RemoteDownload download(std::move(job), sink, noBreak);
    const DownloadOutcome outcome = download.run();
    const double downloadSeconds = clock.nsecsElapsed() / 1e9;
    if (outcome.rows != rows || count(db, QStringLiteral("gps_coords")) != rows)
        return bench_fail(kProgram, QStringLiteral("the download stored %1 rows of %2 (%3)")
                                        .arg(outcome.rows)
                                        .arg(rows)
                                        .arg(sink.lastFailure));

    const double baselineRate = rows / baselineSeconds;
    const double downloadRate = rows / downloadSeconds;
    std::printf("rows: %d, page: %d\n", rows, page);
    std::printf("INSERT ... SELECT:       %.0f rows/s (%.2f s)\n", baselineRate, baselineSeconds);
    std::printf("mode-4 download:         %.0f rows/s (%.2f s)\n", downloadRate, downloadSeconds);
    std::printf("ratio: %.3f\n", downloadRate / baselineRate);
    return 0;
}
