#pragma once
// The archiving's odometer calculation with the point filter's default
// settings, for the benchmarks of the archiving and of the restore.
#include "analysis/mileage.h"
#include "data/old_data_archive.h"
#include "shell/daycount.h"

namespace corvane {

class DefaultDistance : public ScratchDistance {
public:
    bool scratchKm(QSqlDatabase& db, const QString& table, qint32 idObj, bool perObject, double* km,
                   QString* error) override
    {
        MileageQuery m;
        m.filter.nowStored = Now();
        return scratchDistance(db, m, table, idObj, perObject, km, error);
    }
};

}  // namespace corvane
