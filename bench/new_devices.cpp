// How long the window pauses while a burst of new devices joins the
// objects: 200 directory rows appear at once (as the tracker server adds
// them), each is announced to the queue of new objects, and the objects
// tree is refilled as they join. The longest gap between the ticks of a
// 10 ms timer on the main thread is the longest pause; it is printed with
// its ratio to the 100 ms the window may take and to the same timer's
// longest gap on an idle loop of the same length (the baseline).
//
//   bench_new_devices [devices=200] [objects already loaded=50]
#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "data/connection.h"
#include "data/new_objects_queue.h"
#include "data/object_rights.h"
#include "data/objects_loader.h"
#include "data/windows/objects_tree.h"
#include "bench/support/bench_database.h"
#include "bench/support/main_thread_pause.h"

using namespace corvane;

namespace {

int fail(const QString& why)
{
    return bench_fail("bench_new_devices", why);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int devices = argc > 1 ? std::atoi(argv[1]) : 200;
    const int known = argc > 2 ? std::atoi(argv[2]) : 50;

    BenchDatabase database;
    QString error;
    if (!database.start(&error))
        return fail(error);
    QSqlDatabase db = database.db();

    auto insertRows = [&](int from, int count) {
        QString sql = QStringLiteral("INSERT INTO gps_objects (id_obj, name, gos_number, charge_fuel, minfuel, "
                                     "maxfuel, capacity, maxspeed) VALUES ");
        for (int i = 0; i < count; ++i)
            sql += QStringLiteral("%1(%2, 'Объект №%2', '%2', 10, 0, 4096, 40, 180)")
                       .arg(i ? QStringLiteral(",") : QString())
                       .arg(from + i);
        QSqlQuery q(db);
        return q.exec(sql);
    };
    if (known > 0 && !insertRows(1, known))
        return fail(QStringLiteral("known objects"));

    Objects objects;
    FixedObjectRights everyObject;
    if (!ObjectsLoader(objects, db, everyObject, DataSource::TrackerServer, 0).refresh_all_objects())
        return fail(QStringLiteral("first load"));
    ObjectsTree tree(objects);
    tree.refresh_objects();
    // The queue reads the new objects on its worker, with a connection of
    // its own to the same database.
    NewObjectsQueue queue(objects, [&] {
        NewObjectsSource source;
        source.params = database.params();
        source.dataSource = DataSource::TrackerServer;
        return source;
    });
    QObject::connect(&queue, &NewObjectsQueue::added, &tree, [&] { tree.refresh_objects(); });

    // The burst: the rows are there, and every device is announced at once.
    if (!insertRows(10000, devices))
        return fail(QStringLiteral("new devices"));
    for (int i = 0; i < devices; ++i)
        queue.add(10000 + i);
    const MainThreadPauses burst = run_events_until([&] { return queue.pending() == 0; }, 120000);
    const qint64 burstMs = burst.elapsedMs;
    const qint64 worst = burst.longestMs;
    if (objects.size() != known + devices)
        return fail(QStringLiteral("%1 objects joined, %2 expected").arg(objects.size() - known).arg(devices));

    const MainThreadPauses idleRun = run_events_until([] { return false; }, std::max<qint64>(burstMs, 200));
    const qint64 idleMs = idleRun.elapsedMs;
    const qint64 idle = idleRun.longestMs;

    std::printf("new devices: %d joined %d loaded objects in %lld ms\n", devices, known,
                static_cast<long long>(burstMs));
    std::printf("longest pause of the window: %lld ms (budget 100 ms, ratio %.2f)\n", static_cast<long long>(worst),
                worst / 100.0);
    std::printf("idle loop baseline: %lld ms over %lld ms; ratio %.2f\n", static_cast<long long>(idle),
                static_cast<long long>(idleMs), idle > 0 ? double(worst) / double(idle) : 0.0);
    return 0;
}
