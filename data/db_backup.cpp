/*
 * Dumps a database into one SQL text file and can then pack it. backupDatabase gets the table
 * names from listBaseTables, counts their rows for a total, then streams table after table through
 * a QSaveFile, while WriteBehind starts finished stretches on their way to disk. Only a committed
 * file is zipped. copiedTableLine and copiedTableName are two halves of one format: what the first
 * writes ahead of a table's rows, the second must read back.
 */
#include "data/db_backup.h"

#include "data/sql_table_file.h"
#include "data/zip_single.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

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

// Cuts by count without looking at the extension, so the path must end in a three-letter one.
QString zipPathFor(const QString& sqlPath)
{
    return sqlPath.left(sqlPath.size() - 3) + QStringLiteral("zip");
}

namespace {
constexpr char kTableComment[] = "-- table ";
}  // namespace

QByteArray copiedTableLine(const QString& table)
{
    return kTableComment + sqlNameText(table) + "\r\n";
}

QString copiedTableName(const QString& line)
{
    const QString head = QString::fromLatin1(kTableComment);
    if (!line.startsWith(head))
        return QString();
    // Trimming takes off the CR LF that copiedTableLine appends.
    const QString name = line.mid(head.size()).trimmed();
    // A bare name with a space counts as an ordinary remark: "-- table of contents" gives an empty
    // result.
    if (!name.startsWith(QLatin1Char('`')))
        return name.contains(QLatin1Char(' ')) ? QString() : name;
    // In backquotes, a backquote inside doubled.
    if (name.size() < 2 || !name.endsWith(QLatin1Char('`')))
        return QString();
    // The six characters `a``b` lose their outer pair, leaving a``b, which becomes a`b.
    return name.mid(1, name.size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
}

namespace {

// Starts the writing out of the file while rows are still being read, a few
// megabytes at a time, so that the commit's sync to disk at the end waits
// for the last few megabytes only instead of the whole file. The system
// writes in the background; nothing here waits for the disk.
class WriteBehind {
public:
    explicit WriteBehind(QFileDevice& file)
        : file_(file)
    {
    }
    void step()
    {
#ifdef Q_OS_LINUX
        const qint64 at = file_.pos();
        // pos() includes bytes still in Qt's buffer, so they must be flushed before the system can
        // start on them; a failed flush leaves started_ alone, and the next step covers the same
        // range.
        if (at - started_ < kStepBytes || !file_.flush())
            return;
        ::sync_file_range(file_.handle(), started_, at - started_, SYNC_FILE_RANGE_WRITE);
        started_ = at;
#endif
    }

private:
    static constexpr qint64 kStepBytes = 8 << 20;
    QFileDevice& file_;
    qint64 started_ = 0;
};

}  // namespace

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
    // Asked before the file is opened, so stopping here touches nothing on disk.
    if (progress.rows && !progress.rows(0, total)) {
        r.error = QStringLiteral("прервано");
        return r;
    }

    QSaveFile out(sqlPath);
    if (!out.open(QIODevice::WriteOnly)) {
        r.error = QStringLiteral("файл %1 не создан: %2").arg(sqlPath, out.errorString());
        return r;
    }
    WriteBehind writeBehind(out);
    for (const QString& t : tables) {
        const QByteArray named = copiedTableLine(t);
        if (out.write(named) != named.size()) {
            out.cancelWriting();
            r.error = QStringLiteral("файл %1 не записан: %2").arg(sqlPath, out.errorString());
            return r;
        }
        // The writer's count starts anew with each table: after 300 rows in earlier tables, 50
        // done is reported as 350.
        const qint64 before = r.rows;
        const TableExportResult written = writeTableLines(db, t, true, out, [&](qint64 done) {
            writeBehind.step();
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
    // The file gets its final name here, and zipSingleFile needs it under that name.
    if (!out.commit()) {
        r.error = QStringLiteral("файл %1 не записан: %2").arg(sqlPath, out.errorString());
        return r;
    }
    // Set before zipping, so after a failed zip the result has ok false but still names the SQL
    // file.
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
