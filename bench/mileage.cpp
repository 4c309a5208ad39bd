// The odometer recalculation without a period (calc_probeg) over one
// object-year of positions (1,000,000 rows, one every ~31 s) against a bare
// query of the same rows read to the end, measured in the same run, for
// several date-chunk sizes; with each, the peak resident memory of the
// recalculation (the high-water mark reset before it).
//
// Usage: bench_mileage [positions]
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include "analysis/mileage.h"
#include "bench/support/bench_database.h"
#include "shell/daycount.h"

namespace {

using namespace corvane;

// Fills a private server with one object's evenly spaced track, then times a plain read of it and
// calc_probeg over the same object. The plain read comes first, because its time is the divisor
// for every ratio printed later. Each measurement resets the process's memory peak before its
// clock starts and reads the peak after the time is taken.
constexpr qint32 kObj = 7;
constexpr char kName[] = "bench_mileage";

// Inserts the rows in time order, 500 to a statement. A count of zero or less inserts nothing and
// still returns true; a failed statement leaves the earlier batches stored.
bool fill(QSqlDatabase& db, int rows, QString* error)
{
    const qint64 first = qint64(EncodeDate(2023, 1, 1) - 25569.0) * 86400;
    const qint64 span = 365 * 86400 - 1;
    QSqlQuery q(db);
    QString sql;
    int inBatch = 0;
    double lon = 37.0, lat = 55.0;
    for (int i = 0; i < rows; ++i) {
        // The product needs 64 bits: 1,000,000 x 31,535,999 is far beyond 32. Dividing last keeps
        // the spacing even, so steps are 31 or 32 s, and the last row falls at 23:59:27 on the
        // 365th day.
        const qint64 sec = first + qint64(i) * span / rows;
        const qint64 day = sec / 86400, tod = sec % 86400;
        // A drive east and back, a little north now and then.
        lon += (i / 5000) % 2 ? -0.0004 : 0.0004;
        // Row 0 counts as well, so the first position already lies at 55.0001.
        if (i % 997 == 0)
            lat += 0.0001;
        if (inBatch == 0)
            sql = QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, speed, message, satellite, "
                                 "contr) VALUES ");
        else
            sql += QLatin1Char(',');
        // The fixed 255 goes into message, which the bare query filters on; another value here
        // would leave it no rows.
        sql += QStringLiteral("(%1,'%2','%3:%4:%5',%6,%7,30,255,9,'-')")
                   .arg(kObj)
                   .arg(dec_date(double(day) + 25569.0))
                   .arg(tod / 3600, 2, 10, QLatin1Char('0'))
                   .arg((tod / 60) % 60, 2, 10, QLatin1Char('0'))
                   .arg(tod % 60, 2, 10, QLatin1Char('0'))
                   .arg(lat, 0, 'f', 6)
                   .arg(lon, 0, 'f', 6);
        // The last row also sends the batch, so a remainder isn't lost: 1,200 rows go out as 500,
        // 500 and 200.
        if (++inBatch == 500 || i == rows - 1) {
            if (!q.exec(sql)) {
                *error = q.lastError().text();
                return false;
            }
            inBatch = 0;
        }
    }
    return true;
}

// VmHWM in MB after resetting it, and reading it back.
void resetPeak()
{
    // Writing 5 here makes Linux set the peak back to the current resident size. If the file can't
    // be opened, the old peak stays and later readings include it.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Cuts the label and the unit off the line, whose number is in kB: 204800 kB gives 200. Returns 0
// when the file or the line is missing.
double peakMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    BenchDatabase database;
    QString error;
    if (!database.start(&error))
        return bench_fail(kName, error);
    QSqlDatabase db = database.db();
    if (!fill(db, rows, &error))
        return bench_fail(kName, QStringLiteral("fill: ") + error);

    QElapsedTimer t;
    resetPeak();
    const double before = peakMb();
    t.start();
    qint64 sum = 0, bareRows = 0;
    {
        QSqlQuery q(db);
        // Must be set before the query runs; it spares Qt from keeping rows already passed, which
        // would raise the peak.
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT `date`, `time`, `lat`, `lon`, `speed`, `satellite`, `contr` FROM gps_coords "
                                 "WHERE `id_obj`=? AND `message`=255 ORDER BY `date` DESC, `time` DESC"));
        q.addBindValue(kObj);
        if (!q.exec())
            return bench_fail(kName, q.lastError().text());
        while (q.next()) {
            // Converting values makes the read do real work, and printing the sum keeps that work
            // in use.
            sum += q.value(1).toTime().second() + qint64(q.value(3).toDouble()) + q.value(4).toLongLong();
            ++bareRows;
        }
    }
    const double bareMs = double(t.nsecsElapsed()) / 1e6;
    const double barePeak = peakMb();
    std::printf("rows: %d stored, %lld read by the bare query (check %lld)\n", rows,
                static_cast<long long>(bareRows), static_cast<long long>(sum % 7));
    std::printf("bare query: %.0f ms, peak %.0f MB (%.0f MB before)\n", bareMs, barePeak, before);

    MileageQuery m;
    m.idObj = kObj;
    m.filter.nowStored = EncodeDate(2024, 1, 1);
    // The last size is longer than the filled year, so a single chunk can span all of it.
    for (int days : {7, 31, 92, 400}) {
        m.chunkDays = days;
        resetPeak();
        t.start();
        probeg_result r;
        if (!calc_probeg(db, m, r, &error))
            return bench_fail(kName, error);
        // Taken before peakMb reads its file, so that read isn't timed.
        const double ms = double(t.nsecsElapsed()) / 1e6;
        std::printf("chunk %3d days: %.0f ms, ratio to bare %.2f, peak %.0f MB, %.1f km\n", days, ms, ms / bareMs,
                    peakMb(), r.km);
    }
    return 0;
}
