#pragma once
// The recalculation of one object's odometer for the mileage window: the
// distance over its positions (calc_probeg), applied to a copy of the
// object (applyRecalculation) and its snapshots written (save_probeg), on a
// worker with a connection of its own. A request carries a ticket that its
// answer repeats, so the asker can tell a stale answer from the one it
// waits for. Requests run in the order they were made; the answer comes
// queued to the thread of this object. The destructor drops the requests
// not yet started and waits for the one running.
#include "analysis/mileage.h"
#include "data/connection.h"
#include "data/db_worker.h"
#include "data/probeg_save.h"

#include <QObject>
#include <QString>

namespace corvane {

struct MileageOutcome {
    // The distance was counted (else `error` says why, and nothing was
    // written).
    bool computed = false;
    probeg_result result;
    ProbegSaveResult saved;
    QString error;
};

class MileageStore : public QObject {
    Q_OBJECT
public:
    explicit MileageStore(QObject* parent = nullptr);
    ~MileageStore() override;

    // `o` as it is before the recalculation. Answer: recalculated.
    quint64 recalculate(const ConnectionParams& params, const MileageQuery& query, const obj& o);

signals:
    void recalculated(quint64 ticket, const MileageOutcome& outcome);

private:
    quint64 lastTicket_ = 0;
    DbWorker worker_{QStringLiteral("mileage")};
};

}  // namespace corvane
