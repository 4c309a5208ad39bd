#include "analysis/position_lookup.h"

#include "analysis/period_rows.h"

namespace corvane {

PositionLookup::PositionLookup(QObject* parent) : QObject(parent) {}

PositionLookup::~PositionLookup() = default;

void PositionLookup::find(const ConnectionParams& params, DataSource source, qint32 idObj, double stored)
{
    worker_.post(params, [this, source, idObj, stored](DbWorkerLink& link) {
        if (!link.isOpen())
            return;
        const std::optional<PeriodRow> pos = lastPositionBefore(link.db, source, idObj, stored, true);
        link.noteError(link.db.lastError());
        if (pos)
            DbWorker::handBack(this, [this, lon = pos->lon, lat = pos->lat] { emit found(lon, lat); });
    });
}

}  // namespace corvane
