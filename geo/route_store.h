#pragma once
// The table laidroutes: the rows the routes tree is built from (each route
// with its points read from the points text, rows without a group given
// the undefined group, in the table too), new rows, edits, group renames,
// deletes, moves and the check states written back. Rows are chosen by
// id; group paths are compared exactly, a prefix with LEFT() (see
// bookmark_edit), never LIKE. Every value is bound. Main thread, on the
// connection it is given.
#include "geo/laid_route.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <vector>

namespace corvane {

// One row as the tree reads it.
struct LaidRouteRow {
    qint32 id = 0;
    QString group;  // l_group
    ArtLaidRoute route;  // name, date, time, length, colour, points, checked
    QString pointsFault;  // why the points text did not read to its end
};

// Every row in table order (by id); a row with an empty l_group gets the
// undefined group's name, in the list and in the table. False with
// *error when the query fails.
bool readRouteRows(QSqlDatabase db, std::vector<LaidRouteRow>& rows, QString* error = nullptr);

// A new row: a group row for an empty name. date and time are day counts.
struct LaidRouteRecord {
    QString group;
    QString name;
    double date = 0;
    double time = 0;
    double length = 0;
    qint32 color = 0;
    std::vector<LonLatPoint> points;
    bool checked = false;
};
// Inserts the row with its points text; returns its id, -1 with *error.
qint64 insertRouteRow(QSqlDatabase db, const LaidRouteRecord& row, QString* error = nullptr);
// The row's date and time as stored (whole seconds).
bool readRouteMoment(QSqlDatabase db, qint64 id, double* date, double* time, QString* error = nullptr);

// True when some row has exactly this group path.
bool routeGroupExists(QSqlDatabase db, const QString& path, QString* error = nullptr);
// Name and colour of one route.
bool updateRouteRow(QSqlDatabase db, qint64 id, const QString& name, qint32 color, QString* error = nullptr);
// Every row whose path is oldPath or begins with oldPath + "|" gets that
// prefix replaced by newPath; the rows changed, -1 on failure.
int renameRouteGroups(QSqlDatabase db, const QString& oldPath, const QString& newPath, QString* error = nullptr);
bool deleteRouteRow(QSqlDatabase db, qint64 id, QString* error = nullptr);
// The rows of a group and of every group below it.
int deleteRouteGroup(QSqlDatabase db, const QString& path, QString* error = nullptr);
// One route's group (a move keeps every other column).
bool setRouteGroup(QSqlDatabase db, qint64 id, const QString& group, QString* error = nullptr);

// Check states go out in batches of this many routes.
inline constexpr int kRouteCheckBatch = 500;
// The check state of every route (id > 0) given; stops at the first
// failing statement.
bool saveRouteChecks(QSqlDatabase db, const std::vector<std::pair<qint32, bool>>& states, QString* error = nullptr);

// What one editing operation of the routes tree writes, planned from the
// tree (LaidRoutes::plan...) and run by runRouteChange on any connection:
// the tree is changed afterwards from the change and its outcome.
struct RouteChange {
    enum class Kind {
        Insert,        // records[0], a route; its stored moment read back
        InsertGroup,   // records[0], a group row, unless some row has its path
        InsertMany,    // records, in order (a paste); every one tried
        Update,        // name and colour of route id
        RenameGroups,  // path and every path below it renamed to newPath
        DeleteRow,     // route id
        DeleteGroup,   // the rows of path and below
        SetGroup,      // route id filed in newPath
    };
    Kind kind = Kind::Insert;
    qint64 id = -1;
    QString path;
    QString newPath;
    QString name;
    qint32 color = 0;
    std::vector<LaidRouteRecord> records;
};

struct RouteChangeOutcome {
    bool ok = true;  // false: `error` says why (the first failure)
    QString error;
    bool groupTaken = false;  // InsertGroup: some row has the path; nothing written
    qint64 id = -1;           // Insert: the new row
    bool momentRead = false;  // Insert: date and time as stored
    double date = 0;
    double time = 0;
};

RouteChangeOutcome runRouteChange(QSqlDatabase db, const RouteChange& change);

}  // namespace corvane
