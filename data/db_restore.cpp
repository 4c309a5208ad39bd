#include "data/db_restore.h"

#include "data/db_backup.h"
#include "data/sql_names.h"
#include "data/zip_single.h"
#include "shell/cp1251.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

namespace corvane {
namespace {

// The backup file as a device: the one file of an archive, or the file itself.
std::unique_ptr<QIODevice> openBackup(const QString& path, QString* error)
{
    std::unique_ptr<QIODevice> in;
    if (looksLikeZip(path))
        in = std::make_unique<ZipEntryReader>(path);
    else
        in = std::make_unique<QFile>(path);
    if (!in->open(QIODevice::ReadOnly)) {
        *error = in->errorString();
        return nullptr;
    }
    return in;
}

bool readFailed(QIODevice& in)
{
    auto* zip = dynamic_cast<ZipEntryReader*>(&in);
    return zip && zip->failed();
}

bool exec(QSqlDatabase& db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    *error = q.lastError().text();
    return false;
}

}  // namespace

QString restoreScratchName(const QString& dbName)
{
    return dbName + QStringLiteral("__restore");
}

QString restoreReplacedName(const QString& dbName)
{
    return dbName + QStringLiteral("__replaced");
}

QString checkBackupFile(const QString& path, const QStringList& tables, qint64* statements,
                        const std::function<bool(qint64)>& progress)
{
    if (!QFileInfo(path).isFile())
        return QStringLiteral("файл %1 не найден").arg(path);
    QString error;
    std::unique_ptr<QIODevice> in = openBackup(path, &error);
    if (!in)
        return QStringLiteral("файл %1 не читается: %2").arg(path, error);
    const QSet<QString> known(tables.begin(), tables.end());
    qint64 line = 0;
    qint64 count = 0;
    SqlLineReader reader(*in);
    QByteArray bytes;
    while (reader.next(&bytes)) {
        ++line;
        if (bytes.trimmed().isEmpty())
            continue;
        const QString text = fromCp1251(bytes);
        const QString table = insertTargetTable(text);
        if (table.isEmpty() || !known.contains(table))
            return QStringLiteral("строка %1 не добавляет записи в таблицу этой базы: это не резервная копия базы")
                .arg(line);
        if (!bytes.endsWith(");"))
            return QStringLiteral("строка %1 оборвана: файл неполон").arg(line);
        ++count;
        if (progress && line % kProgressLines == 0 && !progress(line))
            return QStringLiteral("прервано");
    }
    if (reader.failed() || readFailed(*in))
        return QStringLiteral("файл %1 прочитан не до конца: %2").arg(path, in->errorString());
    if (!reader.lineEnded())
        return QStringLiteral("последняя строка оборвана: файл неполон");
    if (count == 0)
        return QStringLiteral("в файле нет ни одной записи");
    if (statements)
        *statements = count;
    return QString();
}

RestoreResult restoreDatabase(QSqlDatabase& db, const QString& dbName, const QString& path,
                              const RestoreProgress& progress)
{
    RestoreResult r;
    QStringList tables;
    if (!listBaseTables(db, &tables, &r.error))
        return r;
    r.error = checkBackupFile(path, tables, &r.statements, progress.checking);
    if (!r.error.isEmpty())
        return r;

    const QString scratch = quoteIdentifier(restoreScratchName(dbName));
    const QString replaced = quoteIdentifier(restoreReplacedName(dbName));
    const QString current = quoteIdentifier(dbName);
    const auto dropScratch = [&] {
        QString ignored;
        exec(db, QStringLiteral("DROP DATABASE IF EXISTS ") + scratch, &ignored);
        exec(db, QStringLiteral("DROP DATABASE IF EXISTS ") + replaced, &ignored);
    };
    dropScratch();  // left by a restore that did not end
    if (!exec(db, QStringLiteral("CREATE DATABASE ") + scratch + QStringLiteral(" DEFAULT CHARACTER SET cp1251"),
              &r.error)) {
        r.error = QStringLiteral("вспомогательная база не создана: ") + r.error;
        return r;
    }
    for (const QString& t : tables)
        if (!exec(db, QStringLiteral("CREATE TABLE %1.%2 LIKE %3.%2").arg(scratch, quoteIdentifier(t), current),
                  &r.error)) {
            r.error = QStringLiteral("таблица %1 не создана: %2").arg(t, r.error);
            dropScratch();
            return r;
        }

    QString error;
    std::unique_ptr<QIODevice> in = openBackup(path, &error);
    if (!in) {
        r.error = error;
        dropScratch();
        return r;
    }
    // The scratch tables are ours alone: their indexes are built once at
    // the end, and they stay locked for the load (no key flush per row).
    QStringList locks;
    for (const QString& t : tables) {
        const QString name = scratch + QLatin1Char('.') + quoteIdentifier(t);
        exec(db, QStringLiteral("ALTER TABLE ") + name + QStringLiteral(" DISABLE KEYS"), &error);
        locks << name + QStringLiteral(" WRITE");
    }
    const bool locked = exec(db, QStringLiteral("LOCK TABLES ") + locks.join(QStringLiteral(", ")), &error);
    const SqlRunResult run = runSqlLines(db, *in, restoreScratchName(dbName), progress.loading);
    if (locked)
        exec(db, QStringLiteral("UNLOCK TABLES"), &error);
    QString keys;
    for (const QString& t : tables)
        if (!exec(db, QStringLiteral("ALTER TABLE %1.%2 ENABLE KEYS").arg(scratch, quoteIdentifier(t)), &error))
            keys = QStringLiteral("индексы таблицы %1 не построены: %2").arg(t, error);
    if (run.ok() && !readFailed(*in) && !keys.isEmpty()) {
        r.error = keys;
        dropScratch();
        return r;
    }
    if (readFailed(*in) || !run.ok()) {  // a read error is run.readError as well
        r.error = run.stopped ? QStringLiteral("прервано")
                  : readFailed(*in)
                      ? QStringLiteral("файл прочитан не до конца: ") + in->errorString()
                      : QStringLiteral("не выполнено запросов: %1 из %2").arg(run.failed).arg(run.statements);
        r.details = run.describe();
        dropScratch();
        return r;
    }

    // All or none: this database's tables go aside, the loaded ones take their names.
    if (!exec(db, QStringLiteral("CREATE DATABASE ") + replaced + QStringLiteral(" DEFAULT CHARACTER SET cp1251"),
              &r.error)) {
        dropScratch();
        return r;
    }
    QStringList pairs;
    for (const QString& t : tables) {
        const QString name = quoteIdentifier(t);
        pairs << QStringLiteral("%1.%2 TO %3.%2").arg(current, name, replaced)
              << QStringLiteral("%1.%2 TO %3.%2").arg(scratch, name, current);
    }
    if (!exec(db, QStringLiteral("RENAME TABLE ") + pairs.join(QStringLiteral(", ")), &r.error)) {
        r.error = QStringLiteral("таблицы не заменены: ") + r.error;
        dropScratch();
        return r;
    }
    r.changed = true;
    dropScratch();
    r.ok = true;
    return r;
}

}  // namespace corvane
