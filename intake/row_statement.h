#pragma once
// The multi-row INSERT of pending rows: the statement heads of both table
// forms, the VALUES tuple of one row and the batch insert.
#include <QSqlDatabase>
#include <QString>

#include "intake/pending_row.h"

namespace corvane {

enum class TableForm {
    Shared,     // gps_coords (data-source modes 0 to 5)
    PerObject,  // sgps_coords<id_obj> (mode 6)
};

// The head, ending in one space.
QString statement_head(TableForm form, int idObj);

// "(" values ")," of one row. simAsZero: the tracker server's form, whose
// last value is always 0.
QString values_tuple(const pending_row& row, TableForm form, bool simAsZero = false);

// Head + every tuple, the last tuple's comma replaced by ";". Empty when
// there is no row.
QString insert_statement(const PendingRows& rows, TableForm form, int idObj, bool simAsZero = false);

struct FlushResult {
    bool ok = true;
    int stored = 0;   // rows inserted
    QString error;    // the database's message when !ok
};

// Inserts every pending row with one statement on `db`. On success the rows
// are removed from `rows`; on failure they stay there so that the caller can
// report and keep them (nothing is lost silently). No row: nothing is run.
FlushResult flush_rows(QSqlDatabase& db, PendingRows& rows, TableForm form, int idObj, bool simAsZero = false);

// Inserts one row into gps_coords with every value bound (the COM-port
// sources store each message by itself). simAsZero: the last value is 0.
// False with *error when the database refuses it.
bool store_row(QSqlDatabase& db, const pending_row& row, bool simAsZero, QString* error = nullptr);

}  // namespace corvane
