#pragma once
// The map's place for a clicked row: the object's position at a moment, else
// the last one before it (lastPositionBefore), read on a worker with a
// connection of its own. A lookup carries a ticket that its answer repeats,
// so the asker can tell the answer of an earlier click from the one it
// waits for. Lookups run in the order they were asked and every lookup is
// answered, queued to the thread of this object: with the place, or with
// none when there is no such position, the statement failed or the
// connection did not open (the map then stays where it is). The destructor
// drops the lookups not yet started and waits for the one running.
#include "data/connection.h"
#include "data/db_worker.h"
#include "shell/data_source.h"

#include <QObject>

namespace corvane {

class PositionLookup : public QObject {
    Q_OBJECT
public:
    explicit PositionLookup(QObject* parent = nullptr);
    ~PositionLookup() override;

    // Answer: answered.
    quint64 find(const ConnectionParams& params, DataSource source, qint32 idObj, double stored);

signals:
    // `found` false: no place (lon and lat are 0).
    void answered(quint64 ticket, bool found, double lon, double lat);

private:
    quint64 lastTicket_ = 0;
    DbWorker worker_{QStringLiteral("position_lookup")};
};

}  // namespace corvane
