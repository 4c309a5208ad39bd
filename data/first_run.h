#pragma once
// What an installation ships, made on the first run: the program database
// on the private server, created with its schema and the start data (the
// settings rows), and the start data file sql/startdata.sql in the data
// root (the settings rows and the demonstration lines), which the settings
// store runs when table params has been emptied.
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

// The demonstration lines that ship with the program (a few bookmarks of
// each kind, a laid route and a group of primitives in one city), in the
// start data file's form; they follow the settings rows in that file.
QStringList demonstrationStartDataLines();

// The start data file's lines as the first run writes them: the settings
// rows, then the demonstration lines.
QStringList startDataFileLines(const QStringList& settingsLines);

// Writes the start data file (cp1251, CR LF) when `path` does not exist yet.
bool writeStartDataFile(const QString& path, const QStringList& lines, QString* error = nullptr);

}  // namespace corvane
