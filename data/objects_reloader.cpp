#include "data/objects_reloader.h"

#include <QHash>

#include "data/db_worker.h"
#include "data/object_status_rows.h"
#include "data/object_rights.h"
#include "data/objects_loader.h"

namespace corvane {

ObjectsReloader::ObjectsReloader(Objects& objects, Source source, QObject* parent)
    : QObject(parent), m_objects(objects), m_source(std::move(source))
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &ObjectsReloader::start);
}

ObjectsReloader::~ObjectsReloader()
{
    // The running read is dropped with the worker; the array is left as it
    // was and no longer counts as being loaded.
    m_worker.reset();
    if (m_reading)
        m_objects.loading = m_objects.loadAgain = false;
}

void ObjectsReloader::reload(Done done)
{
    if (!m_source)
        return;  // the program is closing: nothing more is read
    if (done)
        m_next.push_back(std::move(done));
    if (m_reading || m_retry.isActive()) {
        m_waiting = true;
        return;
    }
    start();
}

void ObjectsReloader::start()
{
    if (!m_source)
        m_waiting = false;
    if (m_reading || !m_source)
        return;
    if (m_objects.loading) {
        // A load on the main thread is building the array: this read follows
        // it, so that its answer is the last one put in place.
        m_waiting = true;
        m_retry.start(kLoadingRetryMs);
        return;
    }
    m_waiting = false;
    m_current = std::move(m_next);
    m_next.clear();
    const ObjectsReloadSource source = m_source();
    // Made here, as the objects are now; written on the worker.
    QVector<ObjectStatusRow> states;
    if (source.writeStatesFirst)
        states = objectStatusRows(m_objects);
    m_reading = true;
    m_objects.loading = true;
    m_objects.loadAgain = false;
    ++m_readsStarted;
    post(source, std::move(states));
}

void ObjectsReloader::post(const ObjectsReloadSource& source, QVector<ObjectStatusRow> states)
{
    m_readSource = source.read;
    m_readWritesStates = !states.isEmpty();
    m_writingStates = m_readWritesStates;
    if (!m_worker)
        m_worker = std::make_unique<DbWorker>(QStringLiteral("objects_reload"));
    // A groups read that fails keeps the groups known (the loader's rule).
    const QVector<GroupRow> knownGroups = m_objects.groups;
    const NewObjectsSource read = source.read;
    m_worker->post(read.params, [this, generation = m_generation, read, knownGroups,
                                 states = std::move(states)](DbWorkerLink& link) {
        Answer a;
        if (!link.isOpen()) {
            a.problems << QStringLiteral("Объекты не прочитаны: ") + link.openError;
            if (!states.isEmpty())
                DbWorker::handBack(this, [this, generation] { statesEnded(generation); });
        } else {
            const ObjectStatusWrite w = writeObjectStatusRows(link, states, true);
            if (w.failed)
                a.problems << w.error;
            if (!states.isEmpty())
                DbWorker::handBack(this, [this, generation] { statesEnded(generation); });
            Objects scratch;
            scratch.groups = knownGroups;
            const FixedObjectRights rights =
                read.seesAllObjects ? FixedObjectRights() : FixedObjectRights(read.allowedObjects);
            ObjectsLoader loader(scratch, link.db, rights, read.dataSource, read.tzOffset);
            ObjectsLoaderHooks h;
            h.log = [](const QString&, bool) {};  // no progress lines from a worker
            h.error = [&a](const QString& text) { a.problems << text; };
            h.processEvents = [] {};
            loader.setHooks(std::move(h));
            a.ok = loader.refresh_all_objects();
            if (a.ok) {
                a.objects = std::move(scratch.allObjects);
                a.groups = std::move(scratch.groups);
                a.optionsOldLayout = scratch.optionsOldLayout;
            }
            link.noteError(link.db.lastError());
        }
        DbWorker::handBack(this, [this, generation, a = std::move(a)]() mutable { answered(generation, std::move(a)); });
    });
}

void ObjectsReloader::statesWrittenElsewhere()
{
    if (!m_reading || !m_readWritesStates)
        return;
    // The worker's end cuts a write that waits for a held table; the read
    // starts again from the directory as it is, without the older states.
    m_worker.reset();
    ++m_generation;
    ObjectsReloadSource again;
    again.read = m_readSource;
    post(again, {});
    emit statesWritten();
}

void ObjectsReloader::stopAsking()
{
    m_source = {};  // start() reads nothing more
    m_retry.stop();
    m_waiting = false;
    m_next.clear();
}

void ObjectsReloader::statesEnded(quint64 generation)
{
    if (generation != m_generation || !m_writingStates)
        return;
    m_writingStates = false;
    emit statesWritten();
}

void ObjectsReloader::abandon()
{
    stopAsking();
    m_current.clear();
    ++m_generation;    // an answer already handed back is dropped
    m_worker.reset();  // waits for the read, cutting a wait for a held table
    if (m_reading)
        m_objects.loading = m_objects.loadAgain = false;
    m_reading = false;
    if (m_writingStates) {
        // Ended or cut (a wait for a held table) with the worker.
        m_writingStates = false;
        emit statesWritten();
    }
}

void ObjectsReloader::keepNewerStates(std::vector<all_obj>& read) const
{
    // Positions that came in while the rows were read (a held table makes
    // that long) are newer than the states the rows hold: they stay.
    QHash<qint32, const all_obj*> held;
    for (const all_obj& o : m_objects.allObjects)
        held.insert(o.obj.id_obj, &o);
    for (all_obj& n : read) {
        const all_obj* o = held.value(n.obj.id_obj);
        if (!o)
            continue;
        if (o->last.moment() > n.last.moment()) {
            n.last = o->last;
            n.event_state = o->event_state;
        }
        if (o->fuel_time > n.fuel_time) {
            n.fuel_time = o->fuel_time;
            n.fuel_now1 = o->fuel_now1;
            n.fuel_now2 = o->fuel_now2;
        }
    }
}

void ObjectsReloader::answered(quint64 generation, Answer a)
{
    if (generation != m_generation)
        return;
    m_reading = false;
    m_writingStates = false;
    if (m_objects.loadAgain)
        m_waiting = true;  // a load asked on the main thread while this one read
    m_objects.loading = m_objects.loadAgain = false;
    for (const QString& text : std::as_const(a.problems))
        emit problem(text);
    if (a.ok) {
        emit aboutToReplace();
        keepNewerStates(a.objects);
        m_objects.allObjects = std::move(a.objects);
        m_objects.groups = std::move(a.groups);
        m_objects.optionsOldLayout = a.optionsOldLayout;
        m_objects.reindex();
        emit replaced();
    } else {
        emit notReplaced(a.problems.isEmpty() ? QStringLiteral("gps_objects") : a.problems.first());
    }
    // An asker may ask again from here: that read starts at once.
    const std::vector<Done> done = std::move(m_current);
    m_current.clear();
    for (const Done& d : done)
        d(a.ok);
    if (m_waiting && !m_reading && !m_retry.isActive())
        start();
    emit ended();
}

}  // namespace corvane
