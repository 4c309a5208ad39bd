#include "data/db_backup.h"

#include "data/sql_table_file.h"
#include "data/zip_single.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

namespace corvane {

QString backupStamp(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("dd.MM.yyyy_HH-mm-ss"));
}

QString plannedBackupPath(const QString& root, const QString& dbName, const QDateTime& moment)
{
    return QDir(root).filePath(QStringLiteral("backup/") + dbName + QLatin1Char('_') + backupStamp(moment)
                               + QStringLiteral(".sql"));
}

QString zipPathFor(const QString& sqlPath)
{
    return sqlPath.left(sqlPath.size() - 3) + QStringLiteral("zip");
}

bool listBaseTables(QSqlDatabase& db, QStringList* tables, QString* error)
{
    tables->clear();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SHOW FULL TABLES WHERE Table_type = 'BASE TABLE'"))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    while (q.next())
        tables->append(q.value(0).toString());
    return true;
}

BackupResult backupDatabase(QSqlDatabase& db, const QString& sqlPath, bool zip, const BackupProgress& progress)
{
    BackupResult r;
    QStringList tables;
    if (!listBaseTables(db, &tables, &r.error))
        return r;
    qint64 total = 0;
    for (const QString& t : tables) {
        const qint64 n = countTableRows(db, t, &r.error);
        if (n < 0)
            return r;
        total += n;
    }
    if (progress.rows && !progress.rows(0, total)) {
        r.error = QStringLiteral("прервано");
        return r;
    }

    QSaveFile out(sqlPath);
    if (!out.open(QIODevice::WriteOnly)) {
        r.error = QStringLiteral("файл %1 не создан: %2").arg(sqlPath, out.errorString());
        return r;
    }
    for (const QString& t : tables) {
        const qint64 before = r.rows;
        const TableExportResult written = writeTableLines(db, t, true, out, [&](qint64 done) {
            return !progress.rows || progress.rows(before + done, total);
        });
        r.rows += written.rows;
        if (!written.ok) {
            out.cancelWriting();
            r.error = QStringLiteral("таблица %1: %2").arg(t, written.error);
            return r;
        }
        ++r.tables;
    }
    if (!out.commit()) {
        r.error = QStringLiteral("файл %1 не записан: %2").arg(sqlPath, out.errorString());
        return r;
    }
    r.file = sqlPath;
    if (zip) {
        const QString zipPath = zipPathFor(sqlPath);
        if (!zipSingleFile(sqlPath, zipPath, progress.zip, &r.error))
            return r;  // the SQL file stays: the copy is not lost
        QFile::remove(sqlPath);
        r.file = zipPath;
    }
    r.ok = true;
    return r;
}

}  // namespace corvane
