#pragma once
// The loader of the selection (`load_selection_points`): runs one query of
// message_selection.h and turns its rows into records, newest first. The
// rows are read as the server sends them, straight from the client
// library's bytes (the connection is not used for anything else meanwhile).
//
// - Only rows inside the period are taken (the query selects the exact
//   period; the loader checks it again on whole seconds).
// - A row with the same moment and message code as a row already taken is
//   a duplicate and is dropped (linear in the rows; rows in the query's
//   order, newest first, need no table of the moments taken).
// - More rows than maxSelectMessages refuse the query: nothing is taken
//   and the result carries the row count for the refusal text.
// - Sensor-off completion: walking from the oldest record to the newest, a
//   sensor-on (106) while a sensor is on, or an ignition-off (122) while a
//   sensor is on, adds a sensor-off (107) at that moment. Completing
//   records follow the taken ones; the ordering puts them in place.
#include "monitor/gps_point.h"
#include "monitor/message_selection.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <memory>
#include <optional>

namespace corvane {

struct LoadResult {
    TrackPoints points;
    bool refused = false;  // more rows than allowed: points stay empty
    qint64 rowCount = 0;   // rows of the period (when refused: all of them)
    bool usedGps = false;  // a taken record had system 0 or 2
    bool usedGlonass = false;  // a taken record had system 1 or 2
    QString error;  // the query failed (points stay empty), or rows could not be read
};

// q.limit is ignored; maxSelectMessages <= 0 means no limit. The records
// get q.idObj as their object id. `pool`: the place-name pool of the
// result (a new one when null).
LoadResult load_selection_points(QSqlDatabase& db, const MessageQuery& q, qint64 maxSelectMessages,
                                 std::shared_ptr<PlacePool> pool = nullptr);

// The refusal of a selection over the limit: restr447 + the maximum +
// restr448 + the count + restr449, joined without separators.
QString selectLimitText(qint64 maxSelectMessages, qint64 rowCount);

// Sensor-off completion over records ordered newest first; the added
// records are appended.
void completeSensorOff(TrackPoints& points);

// The current row of a query with the columns of message_selection.h as a
// record (object id `idObj`); none when its numbers cannot be read.
// storedMessage: where the message code as stored goes (the point keeps
// only its low byte).
std::optional<TrackPoint> rowToPoint(const QSqlQuery& query, qint32 idObj, TrackPoints& into,
                                     qint64* storedMessage = nullptr);

}  // namespace corvane
