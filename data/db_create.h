#pragma once
// Making and dropping program databases on the server in use, through a
// connection without a default database. A new database gets the 21 tables
// of the schema and then the start data (the settings rows always, the
// other lines only when the demonstration data is wanted). Names that belong
// to the server itself are never touched, and an existing database that is
// not a program database is never replaced or dropped.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

namespace corvane {

// information_schema, mysql, performance_schema, sys (any letter case).
bool isSystemSchema(const QString& name);

// Whether database `name` exists on the server of `server`; false with
// *error when the server cannot be asked.
bool databaseExists(QSqlDatabase& server, const QString& name, bool* exists, QString* error = nullptr);

struct CreateStep {
    bool ok = false;
    int done = 0;     // statements run
    QString error;    // the failing statement's number and the server's text
};

// Statements done so far; false stops (nothing half made stays).
using CreateProgress = std::function<bool(int done)>;

// DROP DATABASE IF EXISTS (only when `replace`), CREATE DATABASE with
// cp1251, then the schema's statements one by one. A failure drops the
// database again (it would be a half database).
CreateStep createDatabaseWithSchema(QSqlDatabase& server, const QString& name, bool replace,
                                    const CreateProgress& progress = {});

// Whether a start data line is run: every line when the demonstration data
// is wanted, else only those holding "params" (the settings rows).
bool startDataLineWanted(const QString& line, bool demo);

// What a failure of the start data does to the database: a new one without
// its settings rows is no use and is dropped; one in use keeps what it has.
enum class StartDataFailure { Drop, Keep };

// Runs the wanted start data lines into database `name`; stops at the first
// failure (and drops the database, unless told to keep it).
CreateStep loadStartData(QSqlDatabase& server, const QString& name, const QStringList& lines, bool demo,
                         const CreateProgress& progress = {}, StartDataFailure onFailure = StartDataFailure::Drop);

// DROP DATABASE `name`; false with the server's text.
bool dropDatabase(QSqlDatabase& server, const QString& name, QString* error = nullptr);

}  // namespace corvane
