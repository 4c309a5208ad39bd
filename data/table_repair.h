#pragma once
// repair_tables: repairs the program's tables of the local database after it could not
// be opened (or when the login dialog's repair box is ticked), then cleans the
// table files that interrupted repairs leave behind. The data module has no
// local connection afterwards; the callers end the program.
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace corvane {

class DataModule;

// The tables of the program: those of its schema, the per-object message
// tables sgps_coords<id> and the temporary tmpgps. Only these are repaired.
bool isProgramTable(const QString& table);

// Repairs the program's tables of `db` (connected here when it is not), then frees the
// local connections through `disconnect` and, when `cleanFiles` is set and the
// server named its data folder, tidies the table folder of `dbName`:
//   - before each REPAIR, a table whose .TMD exists without its .MYD gets the
//     .TMD back as its data file;
//   - afterwards, files whose extension (dot included) is longer than four
//     characters: ".deleted" ones are removed, ".MYD…" ones renamed to ".MYD"
//     (never over an existing file).
// A failing REPAIR statement is skipped. False when the connection, the table
// list or the file work fails (the steps after it are skipped).
bool repair_tables(QSqlDatabase db, const QString& dbName, bool cleanFiles,
                   const std::function<void()>& disconnect);

// The same for the data module's local connection in use; files are tidied
// only on the private server, whose folder is on this machine.
bool repair_tables(DataModule& data, const QString& dbName, bool privateServer);

}  // namespace corvane
