// Panning the map over a selection of 1,000,000 positions of one object
// over 30 days, with the fuel gauge hooked to the track as the program hooks
// it (the track monitor's refresh_fuel_level reading through the gauge's
// source), against the same pan without the gauge, measured in the same
// run. The private server holds the same 30 days with their fuel messages,
// so a gauge that queried at a redraw would read all of them. Also prints
// what one such query on the main thread costs and how long the worker
// takes to read the period once.
//
// Usage: bench_fuel_gauge_pan [rows]
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>

#include "analysis/fuel_level.h"
#include "analysis/fuel_level_source.h"
#include "data/connection.h"
#include "map/projection.h"
#include "monitor/track_monitor.h"
#include "bench/support/goal_line.h"
#include "bench/support/bench_database.h"
#include "shell/daycount.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "tests/support/fake_track_monitor.h"

namespace {

using namespace corvane;

constexpr qint32 kObj = 7;
constexpr int kZoom = 13;
constexpr int kBase = 1;
constexpr int kW = 1920;
constexpr int kH = 1080;
constexpr int kRedraws = 30;

int fail(const QString& what)
{
    return bench_fail("bench_fuel_gauge_pan", what);
}

// Row i: 30 days back from the newest moment, evenly spaced; every tenth a
// level message (code 4), every tenth but five a consumption reading (code
// 5), the others positions wandering through a city.
struct Row {
    qint64 sec;
    double lat, lon;
    int speed, message;
};

Row rowAt(int i, int rows, qint64 newestSec)
{
    Row r;
    r.sec = newestSec - qint64(i) * 30 * 86400 / rows;
    r.lat = 55.70 + 0.15 * (0.5 + 0.5 * std::sin(i * 0.00031)) + (i % 97) * 1e-5;
    r.lon = 37.40 + 0.30 * (0.5 + 0.5 * std::cos(i * 0.00017)) + (i % 89) * 1e-5;
    r.message = i % 10 == 0 ? 4 : i % 10 == 5 ? 5 : 255;
    r.speed = r.message == 4 ? 1000 + i % 3000 : r.message == 5 ? 1 + i % 7 : (i % 50 < 10 ? 0 : 30 + i % 40);
    return r;
}

bool fill(QSqlDatabase& db, int rows, qint64 newestSec, QString* error)
{
    QSqlQuery q(db);
    QString sql;
    int inBatch = 0;
    for (int i = 0; i < rows; ++i) {
        const Row r = rowAt(i, rows, newestSec);
        const qint64 day = r.sec / 86400, tod = r.sec % 86400;
        if (inBatch == 0)
            sql = QStringLiteral("INSERT INTO gps_coords (id_obj, date, time, lat, lon, height, speed, message, "
                                 "satellite, contr) VALUES ");
        else
            sql += QLatin1Char(',');
        sql += QStringLiteral("(%1,'%2','%3:%4:%5',%6,%7,0,%8,%9,8,'NOP')")
                   .arg(kObj)
                   .arg(dec_date(double(day) + 25569.0))
                   .arg(tod / 3600, 2, 10, QLatin1Char('0'))
                   .arg((tod / 60) % 60, 2, 10, QLatin1Char('0'))
                   .arg(tod % 60, 2, 10, QLatin1Char('0'))
                   .arg(r.lat, 0, 'f', 6)
                   .arg(r.lon, 0, 'f', 6)
                   .arg(r.speed)
                   .arg(r.message);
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

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;

    BenchDatabase database;
    QString error;
    if (!database.start(&error))
        return fail(error);
    const ConnectionParams params = database.params();
    QSqlDatabase db = database.db();

    const qint64 newestSec = qint64(EncodeDate(2024, 3, 31) - 25569.0) * 86400;
    QElapsedTimer t;
    t.start();
    if (!fill(db, rows, newestSec, &error))
        return fail(QStringLiteral("fill: ") + error);
    std::printf("%d rows of 30 days stored in %.1f s\n", rows, double(t.elapsed()) / 1000.0);

    // The selection: the positions of the same rows, newest first.
    Settings settings;
    Session session;
    TrackMonitor monitor(settings, session);
    TrackPoints& pts = monitor.selection.trackPoints;
    pts.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        const Row r = rowAt(i, rows, newestSec);
        if (r.message != 255)
            continue;
        TrackPoint p;
        p.id_obj = kObj;
        p.t = double(r.sec) / 86400.0 + 25569.0;
        p.lat = r.lat;
        p.lon = r.lon;
        p.speed = r.speed;
        p.message = 255;
        p.satellite = 8;
        p.online = 1;
        pts.push_back(p);
    }
    monitor.selection.objectIndex = 0;
    monitor.selection.idObj = kObj;
    monitor.selection.changed();
    test::FakeTrackMonitor host;
    host.attach(monitor);
    host.hooks.zoom = [] { return kZoom; };
    host.hooks.baseMapType = [] { return kBase; };
    host.hooks.connection = [params] { return params; };

    // The gauge as the objects wiring hooks it: the object chosen, the
    // pickers' 30 days, both tanks.
    Objects objects;
    all_obj a;
    a.obj.id_obj = kObj;
    a.obj.minfuel1 = 0;
    a.obj.maxfuel1 = 4096;
    a.obj.capacity1 = 200;
    a.obj.drt_coef = 1;
    a.obj.charge_fuel = 30;
    objects.allObjects.push_back(a);
    FuelLevelSource source;
    FixedConnection connection(params);
    source.setConnection(&connection);
    FuelGaugeRequest request;
    request.position = 0;
    request.localBegin = EncodeDate(2024, 3, 1);
    request.localEnd = EncodeDate(2024, 3, 31);
    FuelGaugeReading shown;
    int gaugeRefreshes = 0;
    const auto gauge = [&] {
        ++gaugeRefreshes;
        request.trackLengthKm = monitor.selection.trackLengthKm;
        request.idleDays = monitor.selection.idleDays;
        if (const std::optional<FuelGaugeReading> r = source.reading(objects, request))
            shown = *r;
    };

    // The reading follows when the worker has read the period.
    QObject::connect(&source, &FuelLevelSource::ready, [&gauge] { gauge(); });

    // What one refresh cost when it queried on the main thread (every
    // redraw ran it twice: the screen and the pre-render).
    t.restart();
    const FuelGaugeReading direct = refresh_fuel_level(db, objects, request);
    const double queryMs = double(t.nsecsElapsed()) / 1e6;

    // After the selection the gauge asks once; the worker reads the period.
    host.hooks.refresh_fuel_level = gauge;
    t.restart();
    gauge();
    if (!source.waitIdle(600000))
        return fail(QStringLiteral("the worker did not finish"));
    const double workerMs = double(t.nsecsElapsed()) / 1e6;
    if (shown.level != direct.level || shown.text != direct.text)
        return fail(QStringLiteral("the worker's reading (%1, %2) differs from the direct one (%3, %4)")
                        .arg(shown.level)
                        .arg(shown.text, QString::number(direct.level), direct.text));

    WorldPixel c;
    calc_xy(37.55, 55.775, kZoom, kBase, c);
    const qint64 ox = c.x - kW / 2, oy = c.y - kH / 2;
    QImage canvas(kW, kH, QImage::Format_ARGB32_Premultiplied);
    const auto pan = [&] {
        QElapsedTimer p;
        p.start();
        for (int k = 0; k < kRedraws; ++k) {
            canvas.fill(Qt::white);
            QPainter painter(&canvas);
            monitor.track.refresh_groute(painter, ox + 7 * k, oy + 3 * k);
            QCoreApplication::processEvents();
        }
        return double(p.nsecsElapsed()) / 1e6;
    };
    {
        QPainter warm(&canvas);
        monitor.track.refresh_groute(warm, ox, oy);
    }
    const int refreshesBefore = gaugeRefreshes;
    double withGauge = 1e99, without = 1e99;
    for (int run = 0; run < 3; ++run) {
        host.hooks.refresh_fuel_level = gauge;
        withGauge = std::min(withGauge, pan());
        host.hooks.refresh_fuel_level = nullptr;
        without = std::min(without, pan());
    }
    const int refreshesInPans = gaugeRefreshes - refreshesBefore;

    std::printf("one fuel query of the 30 days on the calling thread: %.0f ms (before: twice per redraw)\n", queryMs);
    std::printf("the worker's one reading of the period: %.0f ms, off the main thread\n", workerMs);
    std::printf("%d positions, %d redraws per pan: with the gauge %.0f ms, without %.0f ms; gauge refreshes "
                "during the pans %d, queries run %d\n",
                pts.size(), kRedraws, withGauge, without, refreshesInPans, source.readings());
    std::printf("ratio pan with gauge / without: %.2f (goal <= 1.5)\n", withGauge / without);
    print_goal("pan with the fuel gauge / without", withGauge / without, GoalKind::AtMost, 1.5);
    return 0;
}
