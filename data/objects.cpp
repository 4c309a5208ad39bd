/*
 * Keeps the array in id_obj order and finds positions through a hash that is rebuilt lazily.
 * insert() relies on that order for its binary search, so code that fills the array directly must
 * sort it by id_obj.
 */
#include "data/objects.h"

#include <algorithm>

namespace corvane {

void Objects::reindex() const
{
    m_index.clear();
    m_index.reserve(qsizetype(allObjects.size()));
    // Walks from the end because a later insert replaces an earlier one: for ids 5, 7, 7 the hash
    // gets 7 at 2, then 7 at 1, then 5 at 0.
    for (std::size_t i = allObjects.size(); i-- > 0;)
        m_index.insert(allObjects[i].obj.id_obj, int(i));  // the first of equal ids wins
    m_indexedData = allObjects.data();
    m_indexedSize = allObjects.size();
}

int Objects::insert(all_obj o)
{
    const qint32 id = o.obj.id_obj;
    const auto at = std::upper_bound(allObjects.begin(), allObjects.end(), id,
                                     [](qint32 v, const all_obj& e) { return v < e.obj.id_obj; });
    const auto it = allObjects.insert(at, std::move(o));
    reindex();
    return int(it - allObjects.begin());
}

int Objects::ind_from_id_obj(qint32 id) const
{
    if (allObjects.empty())
        return -1;
    if (m_indexedData != allObjects.data() || m_indexedSize != allObjects.size())
        reindex();
    auto it = m_index.constFind(id);
    if (it != m_index.constEnd() && allObjects[std::size_t(*it)].obj.id_obj == id)
        return *it;
    if (it != m_index.constEnd()) {
        // An id was changed in place since the last lookup.
        reindex();
        it = m_index.constFind(id);
        return it == m_index.constEnd() ? -1 : *it;
    }
    return -1;
}

}  // namespace corvane
