#pragma once
// What a new program database is offered besides its start data, and which
// the map and directory code does: the settlements directory script that
// ships and its import, the choice among the map files of "cards/" and the
// import of one map file. The program implements it; tests fake it.
#include <QFileInfoList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace corvane {

// How the import of one map file ended.
struct MapFileImport {
    bool read = false;   // the file was read (else `error` says why)
    bool ok = false;     // every row of it was written
    QString error;
    int groups = 0;      // rows written before a failure
    int primitives = 0;
    int vertices = 0;
};

class BaseImports {
public:
    virtual ~BaseImports() = default;

    // The settlements directory script that ships with the program.
    virtual QString shippedSettlementsScript() = 0;
    // Runs the statements of `file` into database `database` on `server`,
    // with the progress on the page's panel; `caption` names the directory.
    virtual void importSettlements(QSqlDatabase& server, const QString& caption, const QString& database,
                                   const QString& file) = 0;
    // The map files the user ticks among `maps`; empty when none or cancelled.
    virtual QStringList chooseMapFiles(const QFileInfoList& maps) = 0;
    // Reads map file `file` and writes it into the default database of `db`
    // with the default import modes.
    virtual MapFileImport importMapFile(QSqlDatabase& db, const QString& file) = 0;
};

}  // namespace corvane
