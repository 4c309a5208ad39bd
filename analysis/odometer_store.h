#pragma once
// What the odometer dialog and the mileage window read and write: the
// object's oldest and newest position (positionEnds), the recalculated
// distance (calc_probeg), and that distance applied to a copy of the object
// (applyRecalculation) with its snapshots written (save_probeg), each on a
// worker with a connection of its own. A request carries a ticket that its
// answer repeats, so the asker can tell a stale answer from the one it
// waits for. Requests run in the order they were made; the answers come
// queued to the thread of this object, with the error when the statement
// failed or the connection did not open. The destructor drops the requests
// not yet started and waits for the one running.
#include "analysis/mileage.h"
#include "data/connection.h"
#include "data/db_worker.h"
#include "data/probeg_save.h"

#include <QObject>
#include <QString>

#include <optional>

namespace corvane {

struct MileageOutcome {
    // The distance was counted (else `error` says why, and nothing was
    // written).
    bool computed = false;
    probeg_result result;
    ProbegSaveResult saved;
    QString error;
};

class OdometerStore : public QObject {
    Q_OBJECT
public:
    explicit OdometerStore(QObject* parent = nullptr);
    ~OdometerStore() override;

    // Answer: endsRead.
    quint64 readEnds(const ConnectionParams& params, DataSource source, qint32 idObj);
    // Answer: recalculated.
    quint64 recalculate(const ConnectionParams& params, const MileageQuery& query);
    // `o` as it is before the recalculation; the object in memory is the
    // asker's to change. Answer: recalculatedAndSaved.
    quint64 recalculateAndSave(const ConnectionParams& params, const MileageQuery& query, const obj& o);

signals:
    // `error` is empty when the statements succeeded.
    void endsRead(quint64 ticket, const PositionEnds& ends, const QString& error);
    void recalculated(quint64 ticket, const probeg_result& result, const QString& error);
    void recalculatedAndSaved(quint64 ticket, const MileageOutcome& outcome);

private:
    // calc_probeg, then save_probeg of `toSave` when there is one.
    quint64 post(const ConnectionParams& params, const MileageQuery& query, std::optional<obj> toSave);

    quint64 lastTicket_ = 0;
    DbWorker worker_{QStringLiteral("odometer")};
};

}  // namespace corvane
