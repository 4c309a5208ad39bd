/*
 * Holds the event counts and lists in memory in step with the event store. A reading is collected
 * completely before it is taken in, so a failed query leaves the old data standing. Writes go to
 * the store first and touch the count only afterwards.
 */
#include "monitor/halvorn_event_book.h"

#include "data/db_error.h"
#include "shell/database_connection.h"

#include <QSqlError>

namespace corvane {

HalvornEvents HalvornEventBook::events() const
{
    return HalvornEvents(db_.database());
}

HalvornEventBook::Reading HalvornEventBook::read(const DatabaseConnection& db, double now, QString* error)
{
    HalvornEvents store(db.database());
    Reading r;
    r.openCount = store.openCount(error);
    // Each further query runs only while *error is still empty, so the first failure's message is
    // the one the caller sees.
    if (error->isEmpty())
        r.events = store.activeEvents(now, error);
    if (error->isEmpty())
        r.objects = store.objects(error);
    return r;
}

bool HalvornEventBook::apply(Reading reading)
{
    openCount_ = reading.openCount;
    // With 2 announced and 5 open, unacked_ becomes 5 and the answer is true; the same reading
    // applied again answers false.
    const bool more = unacked_ < openCount_;
    if (more)
        unacked_ = openCount_;
    data_.events = std::move(reading.events);
    data_.objects = std::move(reading.objects);
    return more;
}

bool HalvornEventBook::reload(double now)
{
    QString error;
    Reading reading = read(db_, now, &error);
    return error.isEmpty() && apply(std::move(reading));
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
    // The store comes first: if it throws, the count below stays unchanged.
    events().acknowledgeOne(data_.events[index].id, now);
    noteAcknowledgedOne();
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
