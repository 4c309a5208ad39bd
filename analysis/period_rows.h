#pragma once
// The messages of one object in a report period, read row by row: the
// query selects the whole seconds inside the stored bounds (bound values,
// index obj_date_time or the per-object table's mtime), and a row is handed
// on only when its stored time lies within the bounds.
#include "analysis/report_period.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

struct PeriodRow {
    double time = 0;  // stored
    int message = 0;
    qint64 speed = 0;
    qint64 satellite = 0;
    double lon = 0;
    double lat = 0;
    QString contr;
};

struct PeriodRowQuery {
    DataSource source = DataSource::RemoteMySql;
    qint32 idObj = 0;
    PeriodBounds bounds;
    // What else a row must meet, SQL with '?' placeholders, and its values.
    QString condition;
    QVariantList values;
    bool newestFirst = false;
};

// Hands every row of the period to `take` in time order (newest first when
// asked); `take` returns false to stop. False with *error when the query
// cannot run.
bool readPeriodRows(QSqlDatabase& db, const PeriodRowQuery& query, const std::function<bool(const PeriodRow&)>& take,
                    QString* error = nullptr);

// The last position message (code 255) of the object stored before `stored`
// (strictly before, or at or before with `orAt`); none when there is none or
// the query fails.
std::optional<PeriodRow> lastPositionBefore(QSqlDatabase& db, DataSource source, qint32 idObj, double stored,
                                            bool orAt);

}  // namespace corvane
