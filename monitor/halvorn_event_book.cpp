#include "monitor/halvorn_event_book.h"

#include "data/db_error.h"
#include "shell/database_connection.h"

#include <QSqlError>

namespace corvane {

HalvornEvents HalvornEventBook::events() const
{
    return HalvornEvents(db_.database());
}

bool HalvornEventBook::reload(double now)
{
    HalvornEvents store = events();
    openCount_ = store.openCount();
    const bool more = unacked_ < openCount_;
    if (more)
        unacked_ = openCount_;
    data_.events = store.activeEvents(now);
    reloadObjects();
    return more;
}

void HalvornEventBook::reloadObjects()
{
    data_.objects = events().objects();
}

void HalvornEventBook::acknowledgeAll(double now)
{
    events().acknowledgeAll(now);
    noteAcknowledgedAll();
}

void HalvornEventBook::noteAcknowledgedAll()
{
    unacked_ = 0;
}

void HalvornEventBook::noteAcknowledgedOne()
{
    if (unacked_ > 0)
        --unacked_;
}

void HalvornEventBook::acknowledgeAt(int index, double now)
{
    if (index < 0 || index >= data_.events.size())
        return;
    events().acknowledgeOne(data_.events[index].id, now);
    noteAcknowledgedOne();
}

bool HalvornEventBook::expire(qint32 id)
{
    return events().expire(id);
}

HalvornEvents::Stored HalvornEventBook::store(const HalvornEvent& e, double now)
{
    const HalvornEvents::Stored stored = events().store(e, now);
    noteStored(stored);
    return stored;
}

void HalvornEventBook::noteStored(HalvornEvents::Stored stored)
{
    if (stored == HalvornEvents::Stored::Acknowledged)
        noteAcknowledgedOne();
}

}  // namespace corvane
