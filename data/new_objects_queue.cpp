/*
 * Takes in object ids on the main thread, reads those objects from the directory on a worker in
 * batches and inserts them into the shared array. An id waits in m_pending, moves to m_reading
 * when step starts a batch and leaves when batchRead takes the result; m_queued holds the ids of
 * both lists, so a repeated request adds no work. One batch is out at a time. The worker touches
 * neither the array nor the live rights: it gets copies, and what it read goes back through
 * DbWorker::handBack.
 */
#include "data/new_objects_queue.h"

#include "data/db_error.h"
#include "data/db_worker.h"
#include "data/directory_additions.h"
#include "data/object_groups.h"
#include "data/object_rights.h"
#include "data/objects_loader.h"

#include <vector>

namespace corvane {
namespace {

// The rights copied for the worker.
class CopiedRights : public ObjectRights {
public:
    explicit CopiedRights(const NewObjectsSource& s) : all_(s.seesAllObjects), allowed_(s.allowedObjects) {}
    bool seesAllObjects() const override { return all_; }
    QVector<qint32> allowedObjects() const override { return allowed_; }

private:
    bool all_;
    QVector<qint32> allowed_;
};

}  // namespace

// The list stays empty when the user sees everything, so a reader of the struct must look at
// seesAllObjects before allowedObjects: an empty list alone does not mean that nothing is allowed.
void NewObjectsSource::takeRights(const ObjectRights& rights)
{
    seesAllObjects = rights.seesAllObjects();
    allowedObjects = seesAllObjects ? QVector<qint32>() : rights.allowedObjects();
}

NewObjectsQueue::NewObjectsQueue(Objects& objects, Source source, QObject* parent)
    : QObject(parent), m_objects(objects), m_source(std::move(source)),
      m_worker(std::make_unique<DbWorker>(QStringLiteral("new_objects")))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &NewObjectsQueue::step);
}

NewObjectsQueue::~NewObjectsQueue() = default;

int NewObjectsQueue::connectionsOpened() const
{
    return m_worker->connectionsOpened();
}

void NewObjectsQueue::add(qint32 idObj)
{
    if (m_queued.contains(idObj))
        return;
    m_queued.insert(idObj);
    m_pending.append(idObj);
    // While a batch is out the timer is left alone: batchRead starts it again if ids are waiting.
    // The zero delay lets a run of add calls in one event turn become one batch.
    if (!m_timer.isActive() && m_reading.isEmpty())
        m_timer.start(0);
}

void NewObjectsQueue::pickUpNotLoaded()
{
    if (!m_source)
        return;
    const NewObjectsSource source = m_source();
    // The ids are copied out here so that the job need not read m_objects from the worker. The
    // copy may be stale when the answer comes; add and step then drop what is already queued or
    // loaded.
    QSet<qint32> known;
    for (const all_obj& o : m_objects.allObjects)
        known.insert(o.obj.id_obj);
    m_worker->post(source.params, [this, source, known](DbWorkerLink& link) {
        QVector<qint32> ids;
        QString error = link.openError;
        bool ok = false;
        if (link.isOpen()) {
            const CopiedRights rights(source);
            ok = objectsNotLoaded(link.db, known, rights, &ids, &error);
        }
        DbWorker::handBack(this, [this, ok, ids, error] {
            if (!ok) {
                emit notRead(error);
                return;
            }
            for (const qint32 id : ids)
                add(id);
        });
    });
}

void NewObjectsQueue::step()
{
    if (m_pending.isEmpty() || !m_reading.isEmpty() || !m_source)
        return;
    if (m_objects.loading) {
        // The full load reads the directory as it is now; what it does not
        // hold yet follows once it has ended.
        m_timer.start(kLoadingRetryMs);
        return;
    }
    m_reading.clear();
    // Ids that joined the array since they were asked for leave m_queued here. With 5 and 8
    // pending and 5 present, m_reading becomes 8, and 5 can be asked for again later.
    for (const qint32 id : std::as_const(m_pending))
        if (m_objects.ind_from_id_obj(id) < 0)
            m_reading.append(id);
        else
            m_queued.remove(id);
    m_pending.clear();
    if (m_reading.isEmpty())
        return;
    const NewObjectsSource source = m_source();
    const QVector<qint32> ids = m_reading;
    m_worker->post(source.params, [this, source, ids](DbWorkerLink& link) {
        std::vector<all_obj> loaded;
        std::optional<QVector<GroupRow>> groups;
        QStringList problems;
        if (!link.isOpen()) {
            problems << QStringLiteral("Новые объекты не прочитаны: ") + link.openError;
        } else {
            // Only load_object's reading of one row is used: the scratch
            // array is never filled.
            Objects scratch;
            const CopiedRights rights(source);
            ObjectsLoader loader(scratch, link.db, rights, source.dataSource, source.tzOffset);
            ObjectsLoaderHooks h;
            h.log = [](const QString&, bool) {};
            h.error = [&problems](const QString& text) { problems << text; };
            h.processEvents = [] {};
            loader.setHooks(std::move(h));
            for (const qint32 id : ids)
                if (std::optional<all_obj> o = loader.load_object(id))
                    loaded.push_back(std::move(*o));
            if (!loaded.empty()) {
                try {
                    groups = readGroups(link.db);
                } catch (const DbError& e) {
                    problems << e.text();
                }
            }
            link.noteError(link.db.lastError());
        }
        DbWorker::handBack(this, [this, loaded = std::move(loaded), groups = std::move(groups), problems]() mutable {
            batchRead(std::move(loaded), std::move(groups), problems);
        });
    });
}

void NewObjectsQueue::batchRead(std::vector<all_obj> loaded, std::optional<QVector<GroupRow>> groups,
                                const QStringList& problems)
{
    // The batch's ids are released before anything below calls add, which would otherwise take
    // them for queued and return. An id that gave no object is dropped here as well.
    for (const qint32 id : std::as_const(m_reading))
        m_queued.remove(id);
    m_reading.clear();
    for (const QString& text : problems)
        emit problem(text);
    if (!m_pending.isEmpty())
        m_timer.start(0);
    if (m_objects.loading) {
        // A full load began meanwhile and reads them too; what it misses
        // is asked for again.
        for (const all_obj& o : loaded)
            add(o.obj.id_obj);
        return;
    }
    // Settled before aboutToAdd, so with nothing new to insert neither signal goes out and the
    // groups just read are discarded.
    QVector<qint32> ids;
    for (const all_obj& o : loaded)
        if (m_objects.ind_from_id_obj(o.obj.id_obj) < 0)
            ids.append(o.obj.id_obj);
    if (ids.isEmpty())
        return;
    emit aboutToAdd();
    for (all_obj& o : loaded)
        if (m_objects.ind_from_id_obj(o.obj.id_obj) < 0)
            m_objects.insert(std::move(o));
    if (groups)
        m_objects.groups = std::move(*groups);
    emit added(ids);
}

}  // namespace corvane
