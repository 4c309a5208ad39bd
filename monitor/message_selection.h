#pragma once
// The SQL of the message selection, in both table forms: the common table
// gps_coords with `date` and `time` (data-source modes 0 to 5) and the
// per-object table sgps_coords<id> with `mtime` (mode 6). Every query
// selects the exact period (not whole days), with the period's edges as
// quoted literals and the object id written from the integer.
//
// Every query returns two columns: the numbers of a row joined by commas
// in the order of PackedField (so the client turns one text per row into
// numbers instead of fourteen), and the place text `contr`. The moment
// comes back as two integers (the day number of TO_DAYS and the seconds of
// the day), which keeps it free of any time-zone or daylight conversion on
// the client. A NULL number reads 0.
#include "shell/data_source.h"

#include <QString>
#include <QtGlobal>

namespace corvane {

// Which messages a query reads.
enum class MessageKind {
    Positions,  // message = 255
    Others,     // message <> 255
    // message is not NULL: the rows of Positions and of Others in one read
    PositionsAndOthers,
    All,
};

// The columns of every selection query.
enum LoadColumn {
    ColPacked = 0,  // the numbers, joined by ","
    ColContr,
    LoadColumnCount
};

// The numbers of ColPacked, in order.
enum PackedField {
    FieldDays = 0,  // TO_DAYS of the date
    FieldSeconds,   // seconds of the time of day
    FieldLat,
    FieldLon,
    FieldHeight,
    FieldSpeed,
    FieldMessage,
    FieldSatellite,
    FieldLcontr,
    FieldSystem,
    FieldAngle,
    FieldStarter,
    FieldOnline,
    FieldSim,
    PackedFieldCount
};

// TO_DAYS('1899-12-30'): the day number of day count 0.
inline constexpr qint64 kToDaysOfDayCountZero = 693959;

// Whole seconds since day count 0 of a stored moment: the lower edge of a
// period rounds up, the upper edge rounds down (after rounding the moment
// to the millisecond), so both edges select exactly the seconds inside.
qint64 lowerEdgeSeconds(double t);
qint64 upperEdgeSeconds(double t);

// "yyyy-mm-dd" and "hh:mm:ss" of a second count since day count 0.
QString secondsDateText(qint64 seconds);
QString secondsTimeText(qint64 seconds);

// One selection query.
struct MessageQuery {
    DataSource dataSource = kDefaultDataSource;
    qint32 idObj = 0;
    double t1 = 0;  // the period in stored time, both ends included
    double t2 = 0;
    MessageKind kind = MessageKind::All;
    qint64 limit = 0;  // > 0: LIMIT clause
    // Another table of the same form to read (a scratch copy); empty: the
    // object's own point table.
    QString table;
    // Read the shared table through its (id_obj, date, time) index. For a
    // window of a few weeks the server otherwise may walk all of the
    // object's rows by id_obj alone; a database without that index refuses
    // the hint (error 1176), so the caller retries without it.
    bool byObjectIndex = false;

    bool perObjectTable() const { return perObjectTables(dataSource); }
};

// The rows of the period, newest first.
QString selectionSql(const MessageQuery& q);
// "SELECT " and the selection's columns of a table form, for a query that
// adds its own FROM and WHERE (its rows read back with rowToPoint).
QString selectionColumns(DataSource dataSource);
// "SELECT COUNT(*)" over the same rows.
QString selectionCountSql(const MessageQuery& q);
// The object's last position at or before stored moment t1 (date and time
// compared), one row with the columns of selectionSql.
QString lastPositionSql(DataSource dataSource, qint32 idObj, double t1);

// The period of the controls in stored time: the start date's day plus the
// start time's fraction is a local moment, converted by localToStored; the
// same for the end.
struct SelectionPeriod {
    double t1 = 0;
    double t2 = 0;
};
SelectionPeriod selectionPeriod(double startDate, double startTime, double endDate, double endTime,
                                double tzOffset, bool seasonalTime, double now);

}  // namespace corvane
