// Memory of a long track reached the way a dispatcher reaches it: four
// months of one vehicle (1,000,000 messages in the program's own
// gps_coords on a private server) selected in the whole wired program
// ("Выборка сообщений": the period set, the object chosen in the tree; the
// selection's worker, the duplicate drop, the point filter, the stops and
// parkings, the ordering, the point list, the player and the gauges), then
// drawn in its 1600 x 1000 map view, at zoom 12, 13 and 12 again. The background pre-render is off in one scenario and on in
// the other. Every run is a fresh child process, so its peak resident
// memory (VmHWM) is the run's own; three runs per scenario, min / median /
// max, the highest against the goal of 300 MB.
//
// Usage: bench_track_memory_selection [runs]
//   (a run: bench_track_memory_selection --child ROWS_FILE PRERENDER FIRST LAST;
//   bench_track_memory_selection --rows ROWS_FILE writes the rows and prints
//   FIRST LAST, so that one run can be watched under a memory profiler)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QDateEdit>
#include <QStandardItemModel>
#include <QTimeEdit>
#include <QTreeView>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "app/map_wiring.h"
#include "app/map_wiring_monitor.h"
#include "app/map_wiring_objects.h"
#include "bench/support/bench_database.h"
#include "bench/support/bench_program.h"
#include "bench/support/city_track.h"
#include "bench/support/proc_status.h"
#include "bench/support/goal_line.h"
#include "map/map_renderer.h"
#include "monitor/message_selection.h"
#include "data/objects.h"
#include "data/windows/objects_tree.h"
#include "map/windows/map_view.h"
#include "monitor/track_monitor.h"
#include "platform/appdir.h"
#include "shell/windows/tform1.h"
#include "tests/support/object_node.h"

namespace {

using namespace corvane;

constexpr char kName[] = "bench_track_memory_selection";
constexpr int kRows = 1000000;
// Every this many rows the tracker stored a message twice (the same
// moment and code): the duplicate drop has work to do.
constexpr int kRepeatEvery = 100;
constexpr qint32 kObj = 7;
constexpr int kZoom = 12;
const QSize kView(1600, 1000);
constexpr double kGoalMb = 300;
constexpr int kChildTimeoutMs = 10 * 60 * 1000;

int fail(const QString& what)
{
    return bench_fail(kName, what);
}

void report(const char* step)
{
    std::printf("  %-52s VmHWM %7.1f MB  VmRSS %7.1f MB\n", step, statusMb("VmHWM:"), statusMb("VmRSS:"));
    std::fflush(stdout);
}

// The city track's rows as a file for LOAD DATA: object kObj, one message
// every 10 seconds, every kRepeatEvery-th stored twice, every 50th at a
// named place. Returns the stored moments' span [first, last] in seconds
// since day count 0.
bool writeRows(const QString& path, qint64* first, qint64* last, QString* error)
{
    TrackPoints pts;
    makeCityTrack(pts, kRows);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = f.errorString();
        return false;
    }
    QByteArray out;
    out.reserve(1 << 20);
    *first = std::numeric_limits<qint64>::max();
    *last = std::numeric_limits<qint64>::min();
    for (int i = 0; i < kRows; ++i) {
        // The repeat takes the moment and place of the message before it.
        const TrackPoint& p = pts[i % kRepeatEvery == 1 ? i - 1 : i];
        const qint64 sec = qint64(std::llround(p.t * 86400.0));
        *first = std::min(*first, sec);
        *last = std::max(*last, sec);
        const QByteArray date = secondsDateText(sec).toLatin1();
        const QByteArray time = secondsTimeText(sec).toLatin1();
        out += QByteArray::number(kObj) + '\t' + date + ' ' + time + '\t' + date + '\t' + time + '\t'
            + QByteArray::number(p.lat, 'f', 7) + '\t' + QByteArray::number(p.lon, 'f', 7) + '\t'
            + QByteArray::number(150 + i % 20) + '\t' + QByteArray::number(p.speed) + '\t' + "255\t"
            + QByteArray::number(p.satellite) + '\t' + (i % 50 == 0 ? "Depot" : "NOP") + '\t'
            + QByteArray::number(i % 900) + '\t' + "0\t" + QByteArray::number(i % 360) + '\t'
            + (p.speed > 0 ? "0" : "1") + '\t' + "1\t0\n";
        if (out.size() > (1 << 20) - 512) {
            f.write(out);
            out.clear();
        }
    }
    f.write(out);
    return true;
}

bool load(BenchDatabase& bench, const QString& path, QString* error)
{
    QSqlQuery q(bench.db());
    if (!q.exec(QStringLiteral("INSERT INTO gps_objects (id_obj, name) VALUES (%1, 'bench')").arg(kObj))
        || !q.exec(QStringLiteral("LOAD DATA INFILE '%1' INTO TABLE gps_coords CHARACTER SET cp1251 "
                                  "(id_obj, datetime, date, time, lat, lon, height, speed, message, satellite, "
                                  "contr, lcontr, `system`, angle, starter, online, sim)")
                       .arg(path))) {
        *error = q.lastError().text();
        return false;
    }
    if (q.numRowsAffected() != kRows) {
        *error = QStringLiteral("%1 rows loaded of %2").arg(q.numRowsAffected()).arg(kRows);
        return false;
    }
    return true;
}

// Lets the program's events run until `done` or the cap.
template <class Done>
bool runEventsUntil(Done done, int capMs)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < capMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// One run: the whole program on a server of its own with the rows of
// `rowsFile`; prints the steps and "PEAK\t<MB>\t<records>" last.
int child(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString rowsFile = QString::fromLocal8Bit(argv[2]);
    const bool prerender = std::atoi(argv[3]) != 0;
    const qint64 first = std::atoll(argv[4]);
    const qint64 last = std::atoll(argv[5]);

    // The rows go in by the server's own reading of the file: nothing of
    // them passes through this process before the selection.
    BenchDatabase database;
    QString error;
    if (!database.start(&error) || !load(database, rowsFile, &error))
        return fail(error);
    setAppDir(database.path(QStringLiteral("home")));

    BenchProgram bench;
    if (!bench.start(database, &error, [prerender](Settings& s) {
            s.baseMapType = 1;
            s.mapRasterCache = prerender;
            s.maxSelectMessages = 2 * kRows;
        }))
        return fail(error);
    WiredProgram& wired = bench.wired();
    if (!wired.program().refresh_all_objects())
        return fail(QStringLiteral("the objects were not read"));
    wired.objects().refresh_objects();

    // The window grown until its map view is 1600 x 1000.
    // The window shown as after the start-up, whose steps (the login, the
    // questions) BenchProgram has done its own way already.
    bench.app.seams.shell.FormShow.set([](bool) {});
    TForm1* form = bench.form1();
    form->show();
    MapView* view = wired.map().view();
    if (!view)
        return fail(QStringLiteral("no map view"));
    for (int i = 0; i < 10 && view->size() != kView; ++i) {
        form->resize(form->size() + kView - view->size());
        for (int k = 0; k < 5; ++k)
            QCoreApplication::processEvents();
    }
    if (view->size() != kView)
        return fail(QStringLiteral("the map view is %1 x %2").arg(view->width()).arg(view->height()));
    MapRenderer& renderer = wired.map().map;
    renderer.curLon = CityTrack::centreLon();
    renderer.curLat = CityTrack::centreLat();
    renderer.curZoom = kZoom;
    TrackMonitor& monitor = wired.monitor().monitor;

    // The pre-render (when on) ends with prerenderFinished; the drawing's
    // own work ahead for the neighbouring zooms is waited for too, so
    // that a run's peak holds all of the work a redraw starts.
    bool rendered = false;
    QObject::connect(&renderer, &MapRenderer::prerenderFinished, &renderer, [&rendered] { rendered = true; });
    const auto settle = [&] {
        if (prerender && !runEventsUntil([&] { return rendered; }, kChildTimeoutMs))
            std::printf("the pre-render did not finish\n");
        monitor.track.waitForWorkAhead();
        for (int k = 0; k < 5; ++k)
            QCoreApplication::processEvents();
    };
    const auto redraw = [&] {
        rendered = false;
        renderer.refresh_screen();
        settle();
    };
    redraw();
    report(prerender ? "program started, pre-render on, no track" : "program started, pre-render off, no track");

    // The period: the whole days of the four months; then the object
    // chosen in the tree, which runs its selection.
    const auto setDate = [form](const char* name, qint64 sec) {
        if (auto* e = form->findChild<QDateEdit*>(QLatin1String(name)))
            e->setDate(QDate(1899, 12, 30).addDays(sec / 86400));
    };
    const auto setTime = [form](const char* name, QTime time) {
        if (auto* e = form->findChild<QTimeEdit*>(QLatin1String(name)))
            e->setTime(time);
    };
    setDate("dtpB_date", first);
    setTime("dtpB_time", QTime(0, 0));
    setDate("dtpE_date", last);
    setTime("dtpE_time", QTime(23, 59, 59));
    ObjectsTree* tree = wired.objects().tree();
    const QModelIndex node = tree ? test::objectNode(*tree, wired.program().objects().ind_from_id_obj(kObj)) : QModelIndex();
    if (!node.isValid())
        return fail(QStringLiteral("the object is not in the tree"));
    rendered = false;
    tree->treeView()->setCurrentIndex(node);
    emit tree->activated(node.row());
    runEventsUntil([tree] { return !tree->tmSelect().isActive(); }, kChildTimeoutMs);
    if (!monitor.controller.waitIdle(kChildTimeoutMs))
        return fail(QStringLiteral("the selection did not end"));
    const int records = monitor.selection.trackPoints.size();
    report("selected (list filled, map redrawn)");
    settle();
    report("selection's redraw settled");

    renderer.curZoom = kZoom + 1;
    redraw();
    renderer.curZoom = kZoom;
    redraw();
    report("drawn at zooms 13 and 12");
    std::printf("PEAK\t%.1f\t%d\n", statusMb("VmHWM:"), records);
    std::fflush(stdout);
    return 0;
}

struct Run {
    double peakMb = 0;
    int records = 0;
};

// One child run; its output is echoed.
bool runChild(const QString& rowsFile, bool prerender, qint64 first, qint64 last, Run* run, QString* error)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--child"), rowsFile, QString::number(prerender ? 1 : 0), QString::number(first),
             QString::number(last)});
    if (!p.waitForFinished(kChildTimeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("the child run failed: ") + p.errorString();
        p.kill();
        p.waitForFinished();
        return false;
    }
    bool found = false;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("PEAK\t")) {
            const QList<QByteArray> f = line.split('\t');
            run->peakMb = f.value(1).toDouble();
            run->records = f.value(2).toInt();
            found = true;
        } else if (!line.isEmpty()) {
            std::printf("%s\n", line.constData());
        }
    }
    if (!found)
        *error = QStringLiteral("the child printed no peak");
    return found;
}

QString loadText()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2)
                                       : QString();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 6 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv);
    QCoreApplication app(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--rows") == 0) {
        QString error;
        qint64 first = 0, last = 0;
        if (!writeRows(QString::fromLocal8Bit(argv[2]), &first, &last, &error))
            return fail(QStringLiteral("rows: ") + error);
        std::printf("%lld %lld\n", static_cast<long long>(first), static_cast<long long>(last));
        return 0;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    QTemporaryDir dir;
    const QString rowsFile = dir.filePath(QStringLiteral("rows.tsv"));
    QString error;
    qint64 first = 0, last = 0;
    if (!writeRows(rowsFile, &first, &last, &error))
        return fail(QStringLiteral("rows: ") + error);
    std::printf("%d messages of one object, %s .. %s, each run on a server of its own\n", kRows,
                qPrintable(secondsDateText(first)), qPrintable(secondsDateText(last)));

    bool allMet = true;
    for (const bool prerender : {false, true}) {
        std::vector<double> peaks;
        for (int i = 0; i < runs; ++i) {
            std::printf("pre-render %s, run %d (load %s):\n", prerender ? "on" : "off", i + 1,
                        qPrintable(loadText()));
            Run run;
            if (!runChild(rowsFile, prerender, first, last, &run, &error))
                return fail(error);
            std::printf("  %d records in the selection, peak %.1f MB\n", run.records, run.peakMb);
            peaks.push_back(run.peakMb);
        }
        std::sort(peaks.begin(), peaks.end());
        const double median = median_of(peaks);
        std::printf("pre-render %s: peak min %.1f / median %.1f / max %.1f MB over %d runs\n\n",
                    prerender ? "on" : "off", peaks.front(), median, peaks.back(), runs);
        allMet = print_goal(prerender ? "memory of a 1M-message selection at 1600x1000, pre-render on (VmHWM)"
                                      : "memory of a 1M-message selection at 1600x1000, pre-render off (VmHWM)",
                            peaks.back(), GoalKind::AtMost, kGoalMb, "MB")
            && allMet;
    }
    return 0;
}
