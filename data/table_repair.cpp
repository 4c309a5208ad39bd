/*
 * Repairs the program's tables in a database and, on a private server, also puts right data files
 * that repairs left under other names. The order is fixed: leftover .TMD files are taken back,
 * each table is repaired, the connection is dropped, and stray files are tidied. File work happens
 * only between a stop and a start of the server, with the connection closed first. The overload
 * for the data module checks whose database it is and supplies the server's stop and start.
 */
#include "data/table_repair.h"

#include "data/connection.h"
#include "data/data_module.h"
#include "data/sql_names.h"
#include "platform/private_db_server.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

namespace corvane {
namespace {

// The extension as the file system sees it: from the last dot on, dot
// included; empty without a dot.
QString extensionOf(const QString& fileName)
{
    // "orders.MYD" gives ".MYD" and "orders.MYD-a1" gives ".MYD-a1"; only the length tells the
    // live file from a stray one.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot);
}

// Deletes ".deleted" files and gives stray data files their .MYD name back; false only when the
// folder does not exist. The server must be down, since it may hold these files open.
bool tidyTableFolder(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return false;
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : files) {
        const QString ext = extensionOf(name);
        // Leaves ordinary table files alone: ".MYD" itself has four characters and must never be
        // taken for a stray one.
        if (ext.size() <= 4)
            continue;
        if (ext == QLatin1String(".deleted")) {
            QFile::remove(dir.filePath(name));
        } else if (ext.left(4).toUpper() == QLatin1String(".MYD")) {
            // "orders.MYD-a1" has 13 characters and its extension 7, so the first 6, "orders", are
            // kept and the target is "orders.MYD". A data file already under that name wins, and
            // the stray one stays where it is.
            const QString target = dir.filePath(name.left(name.size() - ext.size()) + QStringLiteral(".MYD"));
            if (!QFileInfo::exists(target))
                QFile::rename(dir.filePath(name), target);
        }
    }
    return true;
}

// Must use the same tests as tidyTableFolder: a name matched only here would cost a server restart
// for nothing, and one matched only there would not bring the tidying about.
bool needsTidying(const QString& folder)
{
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : files) {
        const QString ext = extensionOf(name);
        if (ext.size() > 4 && (ext == QLatin1String(".deleted") || ext.left(4).toUpper() == QLatin1String(".MYD")))
            return true;
    }
    return false;
}

// The folder of the database's table files on the private server; empty
// when the server does not say.
QString tableFolder(QSqlDatabase& db, const QString& dbName)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select @@datadir")) || !q.next())
        return QString();
    // "/srv/data" and database "shop" give "/srv/data/shop/"; callers append file names directly,
    // so the closing slash is needed.
    QString dataDir = q.value(0).toString();
    if (!dataDir.isEmpty() && !dataDir.endsWith(QLatin1Char('/')))
        dataDir += QLatin1Char('/');
    return dataDir + dbName + QLatin1Char('/');
}

// REPAIR TABLE for each table in turn; the tables that were not repaired,
// each with its reason. A lost link stops the run with r's unknown outcome.
QStringList repairEach(QSqlDatabase& db, const QStringList& tables, RepairResult& r)
{
    QStringList failed;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const QString& table = tables[i];
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("REPAIR TABLE %1 EXTENDED USE_FRM").arg(quoteIdentifier(table)))) {
            // Only a lost link ends the loop. With tables a, b, c and the link lost at b, b is the
            // unknown one, c is untried, and a failure of a is still in the returned list.
            if (isLostLinkError(q.lastError().nativeErrorCode())) {
                r.outcomeUnknown = true;
                r.unknownTable = table;
                r.untried = tables.mid(i + 1);
                r.error = q.lastError().text();
                break;
            }
            failed << table + QStringLiteral(": ") + q.lastError().text();
            continue;
        }
        const int type = q.record().indexOf(QStringLiteral("Msg_type"));
        const int text = q.record().indexOf(QStringLiteral("Msg_text"));
        QString problem;
        // Reads to the end of the result, so of several error rows the last one gives the reason.
        while (type >= 0 && q.next())
            if (q.value(type).toString().compare(QLatin1String("error"), Qt::CaseInsensitive) == 0)
                problem = text >= 0 ? q.value(text).toString() : QStringLiteral("error");
        if (!problem.isEmpty())
            failed << table + QStringLiteral(": ") + problem;
    }
    return failed;
}

}  // namespace

RepairResult repair_tables(QSqlDatabase db, const QString& dbName, const RepairServer* server,
                           const std::function<void()>& disconnect)
{
    RepairResult r;
    const auto fail = [&r](const QString& why) {
        r.error = why;
        return r;
    };
    if (!db.isValid() || (!db.isOpen() && !db.open()))
        return fail(db.isValid() ? db.lastError().text() : QStringLiteral("нет подключения"));
    // An empty list means either no tables or a failed read; only lastError tells them apart.
    const QStringList all = db.tables(QSql::Tables);
    if (all.isEmpty() && db.lastError().isValid())
        return fail(db.lastError().text());
    // The user may name any database of a shared server: a table of another
    // application is never repaired (USE_FRM rebuilds its index and may drop
    // rows of a format it does not expect).
    QStringList tables;
    for (const QString& t : all)
        if (isProgramTable(t))
            tables << t;

    // Asked while the link is still open. Without a private server it stays empty, and that
    // switches off each step below that touches files.
    const QString folder = server ? tableFolder(db, dbName) : QString();

    // Data files left as .TMD by an interrupted repair, taken back while the
    // server is down.
    QStringList takeBack;
    // A .TMD is taken back only when its .MYD is missing; with both present neither is touched.
    if (!folder.isEmpty())
        for (const QString& t : tables)
            if (QFileInfo::exists(folder + t + QStringLiteral(".TMD"))
                && !QFileInfo::exists(folder + t + QStringLiteral(".MYD")))
                takeBack << t;
    if (!takeBack.isEmpty()) {
        db.close();
        QString why;
        // A failed stop returns before any rename, so no file is moved under a running server.
        if (!server->stop(&why))
            return fail(QStringLiteral("сервер не остановлен: ") + why);
        for (const QString& t : takeBack)
            QFile::rename(folder + t + QStringLiteral(".TMD"), folder + t + QStringLiteral(".MYD"));
        if (!server->start(&why))
            return fail(QStringLiteral("сервер не запущен: ") + why);
        // The repairs use this same connection, which was closed for the restart.
        if (!db.open())
            return fail(db.lastError().text());
    }

    const QStringList failed = repairEach(db, tables, r);

    if (disconnect)
        disconnect();
    // Comes before the tidying: after a lost link the server may still be working on the table, so
    // it is not stopped and its files are left alone. r.ok stays false.
    if (r.outcomeUnknown) {
        if (!failed.isEmpty())
            r.error += QStringLiteral("; не восстановлены таблицы: ") + failed.join(QStringLiteral("; "));
        return r;
    }
    // Looked at first, so that the server is restarted only when there is something to tidy.
    if (!folder.isEmpty() && needsTidying(folder)) {
        db.close();
        QString why;
        if (!server->stop(&why))
            return fail(QStringLiteral("сервер не остановлен: ") + why);
        // The result is kept and judged after the start, so that a folder that could not be tidied
        // does not leave the server down.
        const bool tidied = tidyTableFolder(folder);
        if (!server->start(&why))
            return fail(QStringLiteral("сервер не запущен: ") + why);
        if (!tidied)
            return fail(QStringLiteral("папка %1 не разобрана").arg(folder));
    }
    // Reported only now, so that tables that failed do not keep the folder from being tidied.
    if (!failed.isEmpty())
        return fail(QStringLiteral("не восстановлены таблицы: ") + failed.join(QStringLiteral("; ")));
    r.ok = true;
    return r;
}

RepairResult repair_tables(DataModule& data, const QString& dbName, PrivateDbServer* privateServer)
{
    // The tables are looked at only in the program's own database: the
    // user may have named another application's.
    QSqlDatabase db = data.db();
    if (db.isValid() && (db.isOpen() || db.open())) {
        QString why;
        const DatabaseOwner owner = databaseOwner(db, &why);
        if (owner != DatabaseOwner::Program) {
            // The check may have opened the connection, so a refusal closes it again.
            data.disconnect_base();
            RepairResult r;
            r.error = owner == DatabaseOwner::Foreign
                          ? QStringLiteral("база данных \"%1\" не является базой данных программы (%2): "
                                           "ничего не проверено и не изменено")
                                .arg(dbName, why)
                          : QStringLiteral("не видно, чья это база данных \"%1\" (%2): ничего не проверено и "
                                           "не изменено")
                                .arg(dbName, why);
            return r;
        }
    }
    RepairServer server;
    if (privateServer) {
        server.stop = [privateServer](QString* why) { return privateServer->stop(why); };
        server.start = [privateServer](QString* why) { return privateServer->start(why); };
    }
    // Without a private server a null pointer goes in: the tables are repaired by statement only,
    // with no restart and no file work.
    return repair_tables(data.db(), dbName, privateServer ? &server : nullptr, [&data] { data.disconnect_base(); });
}

}  // namespace corvane
