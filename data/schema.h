#pragma once
// The schema of a new program database: 21 MyISAM tables with the cp1251
// character set, kept as a resource (one CREATE TABLE statement per line),
// and the per-object message tables of data-source mode 6.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace corvane {

// The 21 statements of the resource, in order.
QStringList schemaStatements();

// The same with the database named in each statement: `dbName` (quoted) and
// a dot after "CREATE TABLE ".
QStringList schemaStatements(const QString& dbName);

// The 21 table names, in the order of the statements.
QStringList schemaTableNames();

// The resource as the cp1251 text of 21 lines ended by LF.
QByteArray schemaScriptCp1251();

struct SchemaResult {
    int created = 0;
    QStringList errors;  // one line per failed statement: table and server text
    bool ok() const { return errors.isEmpty(); }
};

// Creates the 21 tables in the default database of `db` (or in `dbName`
// when given), one statement at a time; every statement runs and every
// failure is listed.
SchemaResult createSchema(QSqlDatabase& db, const QString& dbName = QString());

// "CREATE TABLE IF NOT EXISTS sgps_coords<id> (...)": the message table of
// one object in data-source mode 6.
QString perObjectTableStatement(qint32 idObj);

// The scratch table of the archiving, made from the rows of one message
// table: "CREATE TABLE tmpgps ENGINE=MyISAM " + `select`. It exists only for
// the length of one archiving run.
QString tmpGpsCreateStatement(const QString& select);
QString tmpGpsDropStatement();

}  // namespace corvane
