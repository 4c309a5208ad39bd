#pragma once
// The old-data archive's odometer calculation with the point filter's
// default settings, for the tests of the archive and of the mileage save.
#include "analysis/mileage.h"
#include "data/old_data_archive.h"
#include "shell/daycount.h"

namespace corvane::test {

class DefaultScratchDistance : public ScratchDistance {
public:
    bool scratchKm(QSqlDatabase& db, const QString& table, qint32 idObj, bool perObject, double* km,
                   QString* error) override
    {
        MileageQuery m;
        m.filter.nowStored = EncodeDate(2026, 3, 10);
        return scratchDistance(db, m, table, idObj, perObject, km, error);
    }
};

}  // namespace corvane::test
