#include "data/new_objects_queue.h"

#include "data/objects_loader.h"

#include <QElapsedTimer>

#include <vector>

namespace corvane {

NewObjectsQueue::NewObjectsQueue(Objects& objects, MakeLoader makeLoader, QObject* parent)
    : QObject(parent), m_objects(objects), m_makeLoader(std::move(makeLoader))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &NewObjectsQueue::step);
}

NewObjectsQueue::~NewObjectsQueue() = default;

void NewObjectsQueue::add(qint32 idObj)
{
    if (m_queued.contains(idObj))
        return;
    m_queued.insert(idObj);
    m_pending.append(idObj);
    if (!m_timer.isActive())
        m_timer.start(0);
}

void NewObjectsQueue::step()
{
    if (m_pending.isEmpty())
        return;
    if (m_objects.loading) {
        // The full load reads the directory as it is now; what it does not
        // hold yet follows once it has ended.
        m_timer.start(kLoadingRetryMs);
        return;
    }
    std::unique_ptr<ObjectsLoader> loader = m_makeLoader ? m_makeLoader() : nullptr;
    std::vector<all_obj> loaded;
    QVector<qint32> ids;
    QElapsedTimer slice;
    slice.start();
    qsizetype taken = 0;
    while (taken < m_pending.size() && (taken == 0 || slice.elapsed() < kSliceMs)) {
        const qint32 id = m_pending[taken++];
        m_queued.remove(id);
        if (!loader || m_objects.ind_from_id_obj(id) >= 0)
            continue;
        if (std::optional<all_obj> o = loader->load_object(id)) {
            loaded.push_back(std::move(*o));
            ids.append(id);
        }
    }
    m_pending.remove(0, taken);
    if (!m_pending.isEmpty())
        m_timer.start(0);
    if (loaded.empty())
        return;
    emit aboutToAdd();
    for (all_obj& o : loaded)
        if (m_objects.ind_from_id_obj(o.obj.id_obj) < 0)
            m_objects.insert(std::move(o));
    emit added(ids);
}

}  // namespace corvane
