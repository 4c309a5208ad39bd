#pragma once
// The map's place for a clicked row: the object's position at a moment, else
// the last one before it (lastPositionBefore), read on a worker with a
// connection of its own. Lookups run in the order they were asked and each
// place found is answered, queued to the thread of this object; a lookup
// that finds none, or whose connection does not open, answers nothing (the
// map stays where it is, as when the statement fails). The destructor drops
// the lookups not yet started and waits for the one running.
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

    void find(const ConnectionParams& params, DataSource source, qint32 idObj, double stored);

signals:
    void found(double lon, double lat);

private:
    DbWorker worker_{QStringLiteral("position_lookup")};
};

}  // namespace corvane
