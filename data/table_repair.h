#pragma once
// repair_tables: repairs the program's tables of the local database after it could not
// be opened (or when the login dialog's repair box is ticked), then cleans the
// table files that interrupted repairs leave behind. The data module has no
// local connection afterwards; the callers end the program.
#include "data/program_database.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

namespace corvane {

class DataModule;
class PrivateDbServer;

// What the file work needs of the private server: it is stopped while the
// table files are touched (a running server holds them open) and started
// again afterwards. Each returns false with *error when it fails.
struct RepairServer {
    std::function<bool(QString* error)> stop;
    std::function<bool(QString* error)> start;
};

// Repairs the program's tables of `db` (connected here when it is not), then
// frees the local connections through `disconnect`. With `server` (the
// private server, whose data folder is on this machine) the table folder of
// `dbName` is worked on as well, each time with the server stopped:
//   - before the REPAIRs, a table whose .TMD exists without its .MYD gets
//     the .TMD back as its data file;
//   - afterwards, files whose extension (dot included) is longer than four
//     characters: ".deleted" ones are removed, ".MYD…" ones renamed to ".MYD"
//     (never over an existing file).
// The server is stopped only when there is such a file. Every REPAIR's result
// rows are read. Not ok, with the error naming the tables, when a REPAIR
// reports an error; not ok also when the connection, the table list, the
// server or the file work fails (the steps after it are skipped).
// A REPAIR whose link is lost has an unknown outcome: the table is either
// repaired or as it was. Nothing more is sent then: the tables after it are
// not repaired and the folder is not tidied (the server may still be
// finishing that repair on its files).
struct RepairResult {
    bool ok = false;
    bool outcomeUnknown = false;
    QString unknownTable;  // the table whose repair lost the link
    QStringList untried;   // the tables not repaired after it
    QString error;
};

RepairResult repair_tables(QSqlDatabase db, const QString& dbName, const RepairServer* server,
                           const std::function<void()>& disconnect);

// The same for the data module's local connection in use; the files are
// worked on only with `privateServer` (the private server in use). Only in
// the program's own database (program_database.h): in any other nothing is
// repaired and the result is not ok, with the error saying why.
RepairResult repair_tables(DataModule& data, const QString& dbName, PrivateDbServer* privateServer);

}  // namespace corvane
