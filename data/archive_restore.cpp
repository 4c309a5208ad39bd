#include "data/archive_restore.h"

#include "data/archive_lines.h"
#include "data/schema.h"
#include "data/sql_names.h"
#include "data/zip_single.h"
#include "shell/cp1251.h"

#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <map>
#include <memory>

namespace corvane {
namespace {

// The longest line an archive holds: a message row is a few hundred bytes.
constexpr qint64 kMaxLine = 1 << 20;

bool execOne(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql);
}

// The values that tell one message from another: the same object, moment,
// code and place. A row whose values all match a row the table held before
// this file was loaded is in the table already.
QStringList messageKeyColumns(bool perObject)
{
    return perObject ? QStringList{QStringLiteral("id_obj"), QStringLiteral("mtime"), QStringLiteral("message"),
                                   QStringLiteral("lat"), QStringLiteral("lon")}
                     : QStringList{QStringLiteral("id_obj"), QStringLiteral("date"), QStringLiteral("time"),
                                   QStringLiteral("message"), QStringLiteral("lat"), QStringLiteral("lon")};
}

// The index of `table` the check for a row held already looks rows up
// by: of those whose columns are all compared (whole, not a prefix) and
// include the moment, the one of most columns; empty when there is none.
// The check names it to the server because the server's own choice
// follows key statistics that a MyISAM table filled row by row never gets:
// without them it picked the primary key's range of the rows held before,
// read whole again for every row of the archive.
QString lookupIndex(QSqlDatabase& db, const QString& table, bool perObject)
{
    const QStringList compared = messageKeyColumns(perObject);
    const QString moment = perObject ? QStringLiteral("mtime") : QStringLiteral("date");
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SHOW INDEX FROM ") + quoteIdentifier(table)))
        return {};
    std::map<QString, QStringList> columns;  // index name -> its columns ("" for one not usable)
    while (q.next()) {
        const QString name = q.value(QStringLiteral("Key_name")).toString();
        const QString column = q.value(QStringLiteral("Column_name")).toString().toLower();
        QStringList& list = columns[name];
        if (list.contains(QString()))
            continue;
        if (!compared.contains(column) || !q.value(QStringLiteral("Sub_part")).isNull())
            list = QStringList{QString()};
        else
            list << column;
    }
    QString best;
    qsizetype bestSize = 0;
    for (const auto& [name, list] : columns)
        if (!list.contains(QString()) && list.contains(moment) && list.size() > bestSize) {
            best = name;
            bestSize = list.size();
        }
    return best;
}

// The loading goes through a session-private copy of each message table:
// a batch lands there first, and only its rows that the table does not
// hold yet are copied over, in the file's order.
class RestoreTarget {
public:
    RestoreTarget(QSqlDatabase& db, const QString& table, bool perObject)
        : db_(db), table_(table), scratch_(QStringLiteral("restore_") + table), perObject_(perObject)
    {
    }

    // Makes the copy and notes the table's last id; false with *error.
    bool open(QString* error)
    {
        QSqlQuery q(db_);
        if (!q.exec(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + quoteIdentifier(scratch_))
            || !q.exec(QStringLiteral("CREATE TEMPORARY TABLE %1 LIKE %2")
                           .arg(quoteIdentifier(scratch_), quoteIdentifier(table_)))
            || !q.exec(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM ") + quoteIdentifier(table_)) || !q.next()) {
            *error = QStringLiteral("таблица %1 не подготовлена к восстановлению: %2").arg(table_, q.lastError().text());
            return false;
        }
        floor_ = q.value(0).toLongLong();
        index_ = lookupIndex(db_, table_, perObject_);
        return true;
    }

    void close() { execOne(db_, QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + quoteIdentifier(scratch_)); }

    // "INSERT INTO <table> (...) VALUES ..." aimed at the copy.
    QString toScratch(const QString& statement) const
    {
        return QStringLiteral("INSERT INTO ") + quoteIdentifier(scratch_) + QLatin1Char(' ')
            + statement.mid(statement.indexOf(QLatin1Char('(')));
    }

    bool empty() { return execOne(db_, QStringLiteral("DELETE FROM ") + quoteIdentifier(scratch_)); }

    // Copies the rows of the copy that the table does not hold; the rows
    // copied in *stored, those it held in *present.
    bool move(const QStringList& columns, qint64* stored, qint64* present, QString* error)
    {
        QStringList names;
        for (const QString& c : columns)
            names << quoteIdentifier(c);
        QStringList same;
        for (const QString& c : messageKeyColumns(perObject_))
            same << QStringLiteral("g.%1 <=> t.%1").arg(quoteIdentifier(c));
        QSqlQuery q(db_);
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + quoteIdentifier(scratch_)) || !q.next()) {
            *error = q.lastError().text();
            return false;
        }
        const qint64 rows = q.value(0).toLongLong();
        const QString list = names.join(QStringLiteral(", "));
        // Every row of the copy is one look-up in the index (the NULL-safe
        // comparison finds rows with NULL in its columns as well).
        const QString force
            = index_.isEmpty() ? QString() : QStringLiteral(" FORCE INDEX (%1)").arg(quoteIdentifier(index_));
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) SELECT t.%3 FROM %4 AS t WHERE NOT EXISTS "
                                           "(SELECT 1 FROM %1 AS g%7 WHERE g.id <= %5 AND %6) ORDER BY t.id")
                                .arg(quoteIdentifier(table_), list, names.join(QStringLiteral(", t.")),
                                     quoteIdentifier(scratch_))
                                .arg(floor_)
                                .arg(same.join(QStringLiteral(" AND ")), force);
        if (!q.exec(sql)) {
            *error = q.lastError().text();
            return false;
        }
        *stored = q.numRowsAffected();
        *present = rows - *stored;
        return true;
    }

private:
    QSqlDatabase& db_;
    QString table_;
    QString scratch_;
    bool perObject_;
    qint64 floor_ = 0;
    QString index_;  // the index the check looks rows up by (none: the server's choice)
};

}  // namespace

bool forEachArchiveLine(const QString& path, const std::function<bool(const QString& line)>& fn, QString* error,
                        const ArchiveBytesProgress& bytes)
{
    std::unique_ptr<QIODevice> device;
    ZipEntryReader* zip = nullptr;
    if (path.endsWith(QStringLiteral(".zip")) || looksLikeZip(path)) {
        auto reader = std::make_unique<ZipEntryReader>(path);
        zip = reader.get();
        device = std::move(reader);
    } else {
        device = std::make_unique<QFile>(path);
    }
    if (!device->open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("файл %1 не открыт: %2").arg(path, device->errorString());
        return false;
    }
    const qint64 size = zip ? zip->entrySize() : device->size();
    qint64 read = 0;
    QByteArray pending;
    char buffer[65536];
    for (;;) {
        const qint64 n = device->read(buffer, sizeof buffer);
        if (n < 0 || (zip && zip->failed())) {
            if (error)
                *error = QStringLiteral("файл %1 повреждён или обрезан: %2").arg(path, device->errorString());
            return false;
        }
        if (n == 0)
            break;
        read += n;
        pending.append(buffer, n);
        qsizetype start = 0;
        for (;;) {
            const qsizetype end = pending.indexOf('\n', start);
            if (end < 0)
                break;
            qsizetype stop = end;
            if (stop > start && pending[stop - 1] == '\r')
                --stop;
            if (!fn(fromCp1251(pending.constData() + start, stop - start)))
                return true;
            start = end + 1;
        }
        pending.remove(0, start);
        if (bytes && !bytes(read, size))
            return true;
        if (pending.size() > kMaxLine) {
            if (error)
                *error = QStringLiteral("файл %1: строка длиннее %2 байт").arg(path).arg(kMaxLine);
            return false;
        }
    }
    if (zip && (!zip->atEnd() || zip->entryRead() != zip->entrySize())) {
        if (error)
            *error = QStringLiteral("архив %1 обрезан").arg(path);
        return false;
    }
    if (!pending.isEmpty()) {
        if (pending.endsWith('\r'))
            pending.chop(1);
        fn(fromCp1251(pending));
    }
    return true;
}

namespace {

// 1. The whole file, checked: every line is an archive line; the objects
// with a table of their own into `perObject`.
bool checkArchiveFile(const QString& path, ArchiveRestoreResult& r, QSet<qint32>& perObject,
                      const ArchiveRestoreProgress& progress, bool* stopped)
{
    // A step about every megabyte.
    qint64 told = -1;
    const ArchiveBytesProgress bytes = [&](qint64 done, qint64 total) {
        if (!progress || (told >= 0 && done - told < (1 << 20) && done < total))
            return true;
        told = done;
        if (progress({true, done, total}))
            return true;
        *stopped = true;
        return false;
    };
    qint64 lineNo = 0;
    QString bad;
    QString why;
    const bool read = forEachArchiveLine(
        path,
        [&](const QString& line) {
            ++lineNo;
            if (line.trimmed().isEmpty())
                return true;
            qint32 id = 0;
            if (archiveLineTable(line, &id).isEmpty() || !parseArchiveLine(line, nullptr)) {
                bad = QStringLiteral("строка %1 не является строкой архива сообщений").arg(lineNo);
                return false;
            }
            if (id > 0)
                perObject.insert(id);
            else
                r.sharedTable = true;
            ++r.lines;
            return true;
        },
        &why, bytes);
    if (*stopped) {
        r.error = QStringLiteral("прервано");
        r.sharedTable = false;
        return false;
    }
    if (!read || !bad.isEmpty()) {
        r.error = read ? QStringLiteral("%1: %2").arg(path, bad) : why;
        r.sharedTable = false;
        return false;
    }
    return true;
}

// 2. The per-object tables the rows go to.
bool createObjectTables(QSqlDatabase& db, const QSet<qint32>& perObject, ArchiveRestoreResult& r)
{
    for (qint32 id : perObject) {
        QSqlQuery q(db);
        if (!q.exec(perObjectTableStatement(id))) {
            r.error = QStringLiteral("таблица объекта %1 не создана: %2").arg(id).arg(q.lastError().text());
            return false;
        }
    }
    return true;
}

// 3. The rows, in multi-row statements of lines with the same head, each
// batch through the table's copy so that a row the table holds already
// (an archive restored twice, or of rows that were never deleted) is not
// stored again.
class RowBatches {
public:
    RowBatches(QSqlDatabase& db, ArchiveRestoreResult& r, const ArchiveRestoreProgress& progress)
        : db_(db), r_(r), progress_(progress)
    {
    }

    // One line of the file; false once the restore stopped.
    bool add(const QString& raw)
    {
        if (raw.trimmed().isEmpty())
            return true;
        const QString line = stripArchiveId(raw.trimmed());
        const qsizetype at = line.indexOf(QStringLiteral(" VALUES ("));
        const QString lineHead = line.left(at);
        // "(v1, v2)" without the ";".
        const QString row = line.mid(at + 8, line.size() - at - 9);
        if (!batch_.isEmpty() && (lineHead != head_ || statement_.size() + row.size() + 2 > kRestoreBatchChars))
            flush();
        if (stopped_)
            return false;
        if (batch_.isEmpty()) {
            head_ = lineHead;
            table_ = archiveLineTable(line);
            statement_ = lineHead + QStringLiteral(" VALUES ") + row;
        } else {
            statement_ += QStringLiteral(", ") + row;
        }
        batch_ << line;
        return true;
    }

    // The last batch (unless stopped), then every table's copy closed.
    void finish()
    {
        if (!stopped_)
            flush();
        for (auto& [name, target] : targets_)
            target->close();
    }

    bool stopped() const { return stopped_; }

private:
    void flush()
    {
        if (batch_.isEmpty())
            return;
        QString why;
        std::unique_ptr<RestoreTarget>& target = targets_[table_];
        if (!target) {
            target = std::make_unique<RestoreTarget>(db_, table_, table_ != QLatin1String("gps_coords"));
            if (!target->open(&why)) {
                // Not listed: there is no copy to close.
                targets_.erase(table_);
                r_.error = why;
                stopped_ = true;
                return;
            }
        }
        qint64 refused = 0;
        if (!target->empty() || !execOne(db_, target->toScratch(statement_) + QLatin1Char(';'))) {
            target->empty();
            for (const QString& line : batch_)
                if (!execOne(db_, target->toScratch(line)))
                    ++refused;
        }
        ArchiveLine parsed;
        parseArchiveLine(batch_.first(), &parsed);
        qint64 stored = 0, present = 0;
        if (target->move(parsed.columns, &stored, &present, &why)) {
            r_.stored += stored;
            r_.present += present;
            r_.failed += refused;
        } else {
            r_.failed += batch_.size();
        }
        done_ += batch_.size();
        batch_.clear();
        statement_.clear();
        head_.clear();
        if (progress_ && !progress_({false, done_, r_.lines}))
            stopped_ = true;
    }

    QSqlDatabase& db_;
    ArchiveRestoreResult& r_;
    const ArchiveRestoreProgress& progress_;
    std::map<QString, std::unique_ptr<RestoreTarget>> targets_;
    QString head_;
    QString table_;
    QString statement_;
    QStringList batch_;
    qint64 done_ = 0;
    bool stopped_ = false;
};

}  // namespace

ArchiveRestoreResult restoreArchive(QSqlDatabase& db, const QString& path, const ArchiveRestoreProgress& progress)
{
    ArchiveRestoreResult r;
    QSet<qint32> perObject;
    bool stopped = false;
    if (!checkArchiveFile(path, r, perObject, progress, &stopped) || !createObjectTables(db, perObject, r))
        return r;
    RowBatches batches(db, r, progress);
    QString why;
    const bool loaded = forEachArchiveLine(
        path, [&](const QString& raw) { return batches.add(raw); }, &why);
    batches.finish();
    if (!loaded) {
        r.error = why;
        return r;
    }
    if (batches.stopped()) {
        if (r.error.isEmpty())
            r.error = QStringLiteral("прервано");
        return r;
    }
    r.ok = true;
    return r;
}

}  // namespace corvane
