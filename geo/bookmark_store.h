#pragma once
// The bookmarks table: the rows the tree and the cache are built from, the
// rewrite of rows without a group, the check states written back in
// batches, and one bookmark's photo and comment. Every value is bound; the
// id lists of the batches are built from integers only. Main thread, on
// the connection it is given.
#include "geo/bookmark_node.h"
#include "geo/bookmark_tree.h"
#include "shell/progress_sink.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace corvane {

// Check states go out in batches of this many bookmarks.
inline constexpr int kCheckBatch = 500;

// Every row in table order (by id), the photo told by its length only.
// False with *error when the query fails.
bool readBookmarkRows(QSqlDatabase db, std::vector<BookmarkRow>& rows, QString* error = nullptr);

// Writes the group of one row (by id).
bool writeBookmarkGroup(QSqlDatabase db, qint32 id, const QString& group, QString* error = nullptr);

// Rows read for the tree: each row with an empty group gets the undefined
// group's name, in the row list and in the table.
bool readTreeRows(QSqlDatabase db, std::vector<BookmarkRow>& rows, QString* error = nullptr);

struct CheckSaveReport {
    std::vector<int> batches;  // the size of each batch written
    bool ok = true;
    QString error;  // the failing statement's error
};
// The cache's check states, in cache order, in batches of kCheckBatch: per
// batch "checked=1" for the checked ids and "checked=0" for the others.
// `progress` (when given) hears after each batch how many entries are
// written of how many. Stops at the first failing statement.
CheckSaveReport saveCheckStates(QSqlDatabase db, const std::vector<recc>& cache, ProgressSink* progress = nullptr);

// One bookmark's name, photo and comment; none when there is no such row
// or the query fails.
struct BookmarkDetails {
    QString name;
    QByteArray photo;
    QString comment;
};
std::optional<BookmarkDetails> readBookmarkDetails(QSqlDatabase db, qint32 id);

}  // namespace corvane
