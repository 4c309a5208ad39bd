#pragma once
// ExportTable and ImportTable: a table of the local database into an SQL
// table file and such a file (or any file of statements, one per line) back
// into the database, with the file dialogs, the progress and the messages.
// Callers: the bookmark and route menus, the settlements directory dialog,
// the database creation.
#include "data/sql_file_run.h"
#include "data/sql_table_file.h"

#include <QSqlDatabase>
#include <QString>

class QLabel;
class QProgressBar;

namespace corvane {

class App;

// Writes the rows of `table` (without id) into a file chosen with the save
// dialog, or into `file` when given (".sql" appended when it lacks it);
// `caption` names the table in the completion message. The progress shows in
// the status bar and in `bar` and `label` when given. False when cancelled or
// failed (the failure told in the status log and a balloon, the file left as
// it was).
bool ExportTable(App& app, QSqlDatabase db, const QString& table, const QString& caption,
                 QProgressBar* bar = nullptr, QLabel* label = nullptr, const QString& file = QString());

// Runs the statements of a file chosen with the open dialog, or of `file`
// (then without the completion message), each INSERT INTO line redirected to
// `database` when that is given. Failures are counted and told (the first
// ones named in the status log); a file that does not exist or cannot be
// read, or a connection that is not open, runs nothing and says so. The
// outcome is returned; a cancelled dialog gives an empty one.
SqlRunResult ImportTable(App& app, QSqlDatabase db, const QString& caption, QLabel* label = nullptr,
                         const QString& database = QString(), const QString& file = QString());

}  // namespace corvane
