#include "data/probeg_save.h"

#include "data/connection.h"
#include "shell/daycount.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace corvane {
namespace {

struct ProbegValues {
    qint32 idObj;
    double prtm1, prkm1, prtm2, prkm2;
};

// As the objects directory stores them.
QVariant probegMoment(double t)
{
    return QVariant(fromDayCount(t));
}

// Runs the write; *lostLink tells a failure that lost the link.
bool writeProbeg(QSqlDatabase& db, const ProbegValues& v, QString* error, bool* lostLink)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE gps_objects SET prtm1 = ?, prkm1 = ?, prtm2 = ?, prkm2 = ? WHERE id_obj = ?"));
    q.addBindValue(probegMoment(v.prtm1));
    q.addBindValue(v.prkm1);
    q.addBindValue(probegMoment(v.prtm2));
    q.addBindValue(v.prkm2);
    q.addBindValue(v.idObj);
    if (q.exec())
        return true;
    *error = q.lastError().text();
    *lostLink = isLostLinkError(q.lastError().nativeErrorCode());
    return false;
}

// 1: every row of the object shows the values (also when it has none),
// 0: not, -1 with *error: the row could not be read. The times are compared
// as the column keeps them.
int probegStored(QSqlDatabase& db, const ProbegValues& v, QString* error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(prtm1 <=> CAST(? AS DATETIME) AND prkm1 <=> ? "
                             "AND prtm2 <=> CAST(? AS DATETIME) AND prkm2 <=> ?), 0) "
                             "FROM gps_objects WHERE id_obj = ?"));
    q.addBindValue(probegMoment(v.prtm1));
    q.addBindValue(v.prkm1);
    q.addBindValue(probegMoment(v.prtm2));
    q.addBindValue(v.prkm2);
    q.addBindValue(v.idObj);
    if (!q.exec() || !q.next()) {
        *error = q.lastError().text();
        return -1;
    }
    return q.value(0).toLongLong() == q.value(1).toLongLong() ? 1 : 0;
}

}  // namespace

ProbegSaveResult save_probeg(QSqlDatabase& db, qint32 idObj, double prtm1, double prkm1, double prtm2,
                             double prkm2)
{
    const ProbegValues v{idObj, prtm1, prkm1, prtm2, prkm2};
    ProbegSaveResult r;
    bool lost = false;
    if (writeProbeg(db, v, &r.error, &lost)) {
        r.ok = true;
        return r;
    }
    if (!lost)
        return r;
    const QString lostError = r.error;
    QString why;
    {
        ClonedConnection again(db);
        QSqlDatabase c = again.db();
        if (!again.isOpen()) {
            why = again.error();
        } else {
            const int stored = probegStored(c, v, &why);
            bool lostAgain = false;
            if (stored == 1 || (stored == 0 && writeProbeg(c, v, &why, &lostAgain))) {
                r.ok = true;
                r.error.clear();
                return r;
            }
            if (stored == 0 && !lostAgain) {
                r.error = why;  // written again and refused: a plain failure
                return r;
            }
        }
    }
    r.outcomeUnknown = true;
    r.error = lostError + QStringLiteral("; ") + why;
    return r;
}

}  // namespace corvane
