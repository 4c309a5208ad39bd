#pragma once
// What the odometer dialog reads: the object's oldest and newest position
// (positionEnds) and the recalculated distance (calc_probeg), each on a
// worker with a connection of its own. A request carries a ticket that its
// answer repeats, so the asker can tell a stale answer from the one it
// waits for. Requests run in the order they were made; the answers come
// queued to the thread of this object, with the error when the statement
// failed or the connection did not open. The destructor drops the requests
// not yet started and waits for the one running.
#include "analysis/mileage.h"
#include "data/connection.h"
#include "data/db_worker.h"

#include <QObject>
#include <QString>

namespace corvane {

class OdometerStore : public QObject {
    Q_OBJECT
public:
    explicit OdometerStore(QObject* parent = nullptr);
    ~OdometerStore() override;

    // Answer: endsRead.
    quint64 readEnds(const ConnectionParams& params, DataSource source, qint32 idObj);
    // Answer: recalculated.
    quint64 recalculate(const ConnectionParams& params, const MileageQuery& query);

signals:
    // `error` is empty when the statements succeeded.
    void endsRead(quint64 ticket, const PositionEnds& ends, const QString& error);
    void recalculated(quint64 ticket, const probeg_result& result, const QString& error);

private:
    quint64 lastTicket_ = 0;
    DbWorker worker_{QStringLiteral("odometer")};
};

}  // namespace corvane
