/*
 * Looks up event places on a database worker and returns them by signal. The events travel by
 * value: moved into the job, filled in there, then moved into the callback that emits `placed` on
 * this object, so caller and worker share no list.
 */
#include "analysis/fuel_event_places.h"

namespace corvane {

FuelEventPlaces::FuelEventPlaces(QObject* parent) : QObject(parent) {}

FuelEventPlaces::~FuelEventPlaces() = default;

quint64 FuelEventPlaces::place(const ConnectionParams& params, DataSource source, qint32 idObj, int coordFormat,
                               std::vector<FuelEvent> events)
{
    // Tickets start at 1, so 0 can stand for no request.
    const quint64 ticket = ++lastTicket_;
    worker_.post(params, [this, ticket, source, idObj, coordFormat, events = std::move(events)](
                             DbWorkerLink& link) mutable {
        if (link.isOpen()) {
            placeFuelEvents(link.db, source, idObj, coordFormat, events);
            link.noteError(link.db.lastError());
        } else {
            for (FuelEvent& e : events)
                e.place = QStringLiteral("---");
        }
        DbWorker::handBack(this, [this, ticket, events = std::move(events)] { emit placed(ticket, events); });
    });
    return ticket;
}

}  // namespace corvane
