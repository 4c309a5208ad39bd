#pragma once
// What an installation ships, made on the first run: the program database
// on the private server, created with its schema and the start data (the
// settings rows), and the start data file sql/startdata.sql in the data
// root, which the settings store runs when table params has been emptied.
#include "data/connection.h"
#include "data/log_sink.h"

#include <QString>
#include <QStringList>

namespace corvane {

struct FirstRunResult {
    bool ok = false;        // the database exists now (made or already there)
    bool created = false;   // it was made by this call
    QString error;          // why not, when !ok
};

// Creates database `dbName` (DEFAULT CHARACTER SET cp1251) on the server
// that `serverParams` reach when it does not exist yet, then its tables from
// the schema resource and then runs `startData` (lines in the start data
// file's form). A database that could not be completed is dropped again, so
// the next start tries anew; a database that exists already is left alone.
FirstRunResult ensureProgramDatabase(ConnectionParams serverParams, const QString& dbName,
                                     const QStringList& startData, const LogSink& log = {});

// Writes the start data file (cp1251, CR LF) when `path` does not exist yet.
bool writeStartDataFile(const QString& path, const QStringList& lines, QString* error = nullptr);

}  // namespace corvane
