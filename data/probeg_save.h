#pragma once
// save_probeg: the one writer of an object's mileage snapshots (prtm1,
// prkm1, prtm2, prkm2 of its gps_objects row). A write whose link is lost
// may or may not have reached the row: the row is read on a new connection;
// when it does not show the new values they are written there once more
// (the write sets all four, so twice is the same as once). Only when that
// cannot be done is the outcome unknown.
#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>

namespace corvane {

struct ProbegSaveResult {
    bool ok = false;
    // The link was lost and the row could be neither read nor written on a
    // new connection: the snapshots may or may not be stored.
    bool outcomeUnknown = false;
    QString error;
};

// Times are day counts as the objects directory keeps them (0: none).
ProbegSaveResult save_probeg(QSqlDatabase& db, qint32 idObj, double prtm1, double prkm1, double prtm2,
                             double prkm2);

}  // namespace corvane
