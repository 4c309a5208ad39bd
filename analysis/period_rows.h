#pragma once
// The messages of one object in a report period, read row by row: the
// query selects the whole seconds inside the stored bounds (bound values,
// index obj_date_time or the per-object table's mtime), and a row is handed
// on only when its stored time lies within the bounds.
#include "analysis/report_period.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <optional>
#include <utility>

namespace corvane {

struct PeriodRow {
    double time = 0;  // stored
    int message = 0;
    qint64 speed = 0;
    qint64 satellite = 0;
    double lon = 0;
    double lat = 0;
    QString contr;
    int online = 1;        // read only when asked (PeriodRowQuery::withOnline)
    bool inBounds = true;  // false only for rows handed with allRows
};

struct PeriodRowQuery {
    DataSource source = kDefaultDataSource;
    qint32 idObj = 0;
    PeriodBounds bounds;
    // What else a row must meet, SQL with '?' placeholders, and its values.
    QString condition;
    QVariantList values;
    bool newestFirst = false;
    // The place columns (lon, lat, contr) are read; a report that does not
    // show them leaves them out, which spares their transfer and parsing.
    bool withPlace = true;
    // The `online` column is read too.
    bool withOnline = false;
    // Rows of the whole seconds at the bounds' edges are handed even when
    // their stored time lies outside the bounds (inBounds false): for
    // counts over exactly the rows the query selects.
    bool allRows = false;
};

// The rows of the period one at a time, in time order (newest first when
// asked). The query is kept by reference and must outlive the cursor.
class PeriodRowCursor {
public:
    PeriodRowCursor(QSqlDatabase& db, const PeriodRowQuery& query);
    // Runs the query; false with *error when it cannot run.
    bool exec(QString* error);
    // The next row handed on (see PeriodRowQuery::allRows); false at the end.
    bool next(PeriodRow& row);

private:
    QSqlQuery q_;
    const PeriodRowQuery& query_;
    bool perObject_;
};

// Hands every row of the period to `take` (bool(const PeriodRow&)) in time
// order (newest first when asked); `take` returns false to stop. False with
// *error when the query cannot run.
template <class Take>
bool readPeriodRows(QSqlDatabase& db, const PeriodRowQuery& query, Take&& take, QString* error = nullptr)
{
    PeriodRowCursor rows(db, query);
    if (!rows.exec(error))
        return false;
    PeriodRow r;
    while (rows.next(r))
        if (!take(std::as_const(r)))
            break;
    return true;
}

// The last position message (code 255) of the object stored before `stored`
// (strictly before, or at or before with `orAt`); none when there is none or
// the query fails.
std::optional<PeriodRow> lastPositionBefore(QSqlDatabase& db, DataSource source, qint32 idObj, double stored,
                                            bool orAt);

}  // namespace corvane
