#pragma once
// The odometer calculation of one object as the running program does it:
// its data source, the time-zone offset, and the filter of the object's
// preset with the object's speedometer scale.
#include "analysis/mileage.h"
#include "data/old_data_archive.h"

namespace corvane {

class App;
class Objects;

MileageQuery mileageQueryFor(const App& app, const obj& o);

// The archiving's distance of the positions that go: the same calculation
// with the object's settings.
class ProgramScratchDistance : public ScratchDistance {
public:
    ProgramScratchDistance(const App& app, const Objects& objects) : app_(app), objects_(objects) {}
    bool scratchKm(QSqlDatabase& db, const QString& table, qint32 idObj, bool perObject, double* km,
                   QString* error) override;
    // The objects' queries made now, for a worker.
    std::unique_ptr<ScratchDistance> detached(const QVector<qint32>& ids) const override;

private:
    MileageQuery queryFor(qint32 idObj) const;

    const App& app_;
    const Objects& objects_;
};

}  // namespace corvane
