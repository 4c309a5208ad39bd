#pragma once
// The bare read a report benchmark compares against: one object's rows of
// a period by a plain query, read to the end.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <functional>

namespace corvane {

// Runs `sql`, whose three placeholders are the object and the first and
// last day ("YYYY-MM-DD"), forward only, and hands every row to `row`.
// Returns the rows read, or -1 with the driver's text in *error.
int read_period_rows(QSqlDatabase& db, const QString& sql, qint64 object, const QString& firstDay,
                     const QString& lastDay, const std::function<void(const QSqlQuery&)>& row, QString* error);

}  // namespace corvane
