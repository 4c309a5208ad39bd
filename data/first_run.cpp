/*
 * Creates the program database on the server when it is not there yet, and builds and writes the
 * lines of the start data file. The creation runs on one connection: look the name up, create the
 * database, make the schema, run the start data, and drop the database again if a step after its
 * creation reported an error. The file functions need no server; they join the settings lines with
 * the built-in resource's lines and write them once.
 */
#include "data/first_run.h"

#include "data/schema.h"
#include "data/sql_names.h"
#include "shell/cp1251.h"
#include "shell/settings_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace corvane {
FirstRunResult ensureProgramDatabase(ConnectionParams serverParams, const QString& dbName,
                                     const QStringList& startData, const LogSink& log)
{
    FirstRunResult r;
    if (dbName.trimmed().isEmpty()) {
        r.error = QStringLiteral("не задано имя базы данных");
        return r;
    }
    // The connection must open without a default database, since the one asked for may not exist
    // yet.
    serverParams.database.clear();
    ScopedConnection connection(serverParams, QStringLiteral("first_run"));
    if (!connection.isOpen()) {
        r.error = connection.error();
        return r;
    }
    QSqlDatabase db = connection.db();
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "SELECT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA WHERE SCHEMA_NAME = ?"));
        q.addBindValue(dbName);
        if (!q.exec()) {
            r.error = q.lastError().text();
            return r;
        }
        // An existing database counts as success with created left false; its tables are not
        // looked at.
        if (q.next()) {
            r.ok = true;
            return r;
        }
    }

    logLine(log, QStringLiteral("Создание базы данных %1").arg(dbName));
    QSqlQuery q(db);
    // A placeholder can stand for a value but not for an identifier, so the name is quoted into
    // the text. Without IF NOT EXISTS the statement fails if another client made the database
    // meanwhile, so the drop below can only hit one created here.
    if (!q.exec(QStringLiteral("CREATE DATABASE ") + quoteIdentifier(dbName)
                + QStringLiteral(" DEFAULT CHARACTER SET cp1251"))) {
        r.error = q.lastError().text();
        return r;
    }
    QStringList errors;
    const SchemaResult schema = createSchema(db, dbName);
    errors << schema.errors;
    if (schema.ok()) {
        // A failing line does not end the loop, so the final error text joins the messages of all
        // that failed.
        for (const QString& line : startData) {
            const QString sql = startDataStatement(line, dbName);
            if (!sql.isEmpty() && !q.exec(sql))
                errors << q.lastError().text();
        }
    }
    if (!errors.isEmpty()) {
        r.error = QStringLiteral("база данных %1 не создана: %2").arg(dbName, errors.join(QStringLiteral("; ")));
        QSqlQuery drop(db);
        drop.exec(QStringLiteral("DROP DATABASE ") + quoteIdentifier(dbName));
        return r;
    }
    logLine(log, QStringLiteral("База данных %1 создана: %2 таблиц, %3 строк начальных данных")
                     .arg(dbName)
                     .arg(schema.created)
                     .arg(startData.size()));
    r.ok = true;
    r.created = true;
    return r;
}

QStringList demonstrationStartDataLines()
{
    // A resource that cannot be opened yields an empty list, not an error.
    QFile f(QStringLiteral(":/data/sql/demo.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

QStringList startDataFileLines(const QStringList& settingsLines)
{
    return settingsLines + demonstrationStartDataLines();
}

bool writeStartDataFile(const QString& path, const QStringList& lines, QString* error)
{
    // A file already there is success and keeps its contents, whatever they are.
    if (QFileInfo::exists(path))
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile puts the data under the final name only at commit(). A half-written file there
    // would pass the existence test on the next run and never be completed.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += toCp1251(line) + "\r\n";
    f.write(bytes);
    // A failed write() above also shows here, because commit() then returns false.
    if (!f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

}  // namespace corvane
