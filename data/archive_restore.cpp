#include "data/archive_restore.h"

#include "data/archive_lines.h"
#include "data/schema.h"
#include "data/zip_single.h"
#include "shell/cp1251.h"

#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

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

}  // namespace

bool forEachArchiveLine(const QString& path, const std::function<bool(const QString& line)>& fn, QString* error)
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

ArchiveRestoreResult restoreArchive(QSqlDatabase& db, const QString& path, const RestoreLinesProgress& progress)
{
    ArchiveRestoreResult r;
    // 1. The whole file, checked.
    QSet<qint32> perObject;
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
        &why);
    if (!read || !bad.isEmpty()) {
        r.error = read ? QStringLiteral("%1: %2").arg(path, bad) : why;
        r.sharedTable = false;
        return r;
    }

    // 2. The per-object tables the rows go to.
    for (qint32 id : perObject) {
        QSqlQuery q(db);
        if (!q.exec(perObjectTableStatement(id))) {
            r.error = QStringLiteral("таблица объекта %1 не создана: %2").arg(id).arg(q.lastError().text());
            return r;
        }
    }

    // 3. The rows, in multi-row statements of lines with the same head.
    QString head;
    QString statement;
    QStringList batch;
    qint64 done = 0;
    bool stopped = false;
    const auto flush = [&]() {
        if (batch.isEmpty())
            return;
        if (execOne(db, statement + QLatin1Char(';'))) {
            r.stored += batch.size();
        } else {
            for (const QString& line : batch) {
                if (execOne(db, line))
                    ++r.stored;
                else
                    ++r.failed;
            }
        }
        done += batch.size();
        batch.clear();
        statement.clear();
        head.clear();
        if (progress && !progress(done))
            stopped = true;
    };
    const bool loaded = forEachArchiveLine(
        path,
        [&](const QString& raw) {
            if (raw.trimmed().isEmpty())
                return true;
            const QString line = stripArchiveId(raw.trimmed());
            const qsizetype at = line.indexOf(QStringLiteral(" VALUES ("));
            const QString lineHead = line.left(at);
            // "(v1, v2)" without the ";".
            const QString row = line.mid(at + 8, line.size() - at - 9);
            if (!batch.isEmpty() && (lineHead != head || statement.size() + row.size() + 2 > kRestoreBatchChars))
                flush();
            if (stopped)
                return false;
            if (batch.isEmpty()) {
                head = lineHead;
                statement = lineHead + QStringLiteral(" VALUES ") + row;
            } else {
                statement += QStringLiteral(", ") + row;
            }
            batch << line;
            return true;
        },
        &why);
    if (!stopped)
        flush();
    if (!loaded) {
        r.error = why;
        return r;
    }
    if (stopped) {
        r.error = QStringLiteral("прервано");
        return r;
    }
    r.ok = true;
    return r;
}

}  // namespace corvane
