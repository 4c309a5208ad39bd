#pragma once
// The places of detected fuel events (placeFuelEvents), looked up on a
// worker with a connection of its own. A request carries a ticket that its
// answer repeats, so the asker can tell a stale answer from the one it
// waits for. Requests run in the order they were made; the answer comes
// queued to the thread of this object. Where the connection does not open,
// every event is answered without a place ("---"), as when its statement
// fails. The destructor drops the requests not yet started and waits for
// the one running.
#include "analysis/fuel_events.h"
#include "data/connection.h"
#include "data/db_worker.h"

#include <QObject>

#include <vector>

namespace corvane {

class FuelEventPlaces : public QObject {
    Q_OBJECT
public:
    explicit FuelEventPlaces(QObject* parent = nullptr);
    ~FuelEventPlaces() override;

    // Answer: placed, with the events in the order given.
    quint64 place(const ConnectionParams& params, DataSource source, qint32 idObj, int coordFormat,
                  std::vector<FuelEvent> events);

signals:
    void placed(quint64 ticket, const std::vector<FuelEvent>& events);

private:
    quint64 lastTicket_ = 0;
    DbWorker worker_{QStringLiteral("fuel_event_places")};
};

}  // namespace corvane
