#pragma once
// Whether a database is this program's, told from its schema. Every version
// of the program kept its objects in gps_objects and their messages in
// gps_coords, both keyed by the object id id_obj, and (from the second
// version on) its settings in params (id, data). A database without them
// belongs to something else: a shared server may hold any number of other
// applications' databases, and the user may name one of them by mistake.
// The program changes nothing in such a database: no schema upgrade, no
// repair, no optimisation, no settings written.
#include <QSqlDatabase>
#include <QString>

namespace corvane {

struct SchemaNames;

// The tables of the program: those of its schema, the per-object message
// tables sgps_coords<id> and the temporary tmpgps.
bool isProgramTable(const QString& table);

enum class DatabaseOwner {
    Program,     // the program's own database
    Foreign,     // another application's, or an empty one
    Unreadable,  // its schema could not be read
};

// The verdict from the tables and columns; *why names what is missing.
DatabaseOwner databaseOwner(const SchemaNames& names, QString* why = nullptr);

// The verdict for the connection's current database (one look at
// information_schema); *why says what is missing or why the look failed.
// *read receives the schema looked at (empty when the look failed).
DatabaseOwner databaseOwner(QSqlDatabase& db, QString* why = nullptr, SchemaNames* read = nullptr);

}  // namespace corvane
