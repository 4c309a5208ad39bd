#include "data/old_data_archive.h"

#include "data/connection.h"
#include "data/db_backup.h"
#include "data/objects.h"
#include "data/probeg_save.h"
#include "data/schema.h"
#include "data/sql_names.h"
#include "data/sql_runner.h"
#include "data/sql_table_file.h"
#include "data/zip_single.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/local_time.h"
#include "shell/numtext.h"
#include "shell/strings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace corvane {
namespace {

constexpr int kObjectsText = 488, kObjectText = 489, kObjectDone = 490, kObjectsDone = 491;
// TO_DAYS('1899-12-30'): the day number of day count 0.
constexpr qint64 kToDaysOfDayCountZero = 693959;

bool exec(QSqlDatabase& db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

QString tableOf(bool perObject, qint32 idObj)
{
    return perObject ? perObjectTable(idObj) : QStringLiteral("gps_coords");
}

// Reads the whole entry of the zip: it must hold `size` bytes and its
// checksum must match.
bool verifyZip(const QString& zipPath, qint64 size, QString* error)
{
    ZipEntryReader reader(zipPath);
    if (!reader.open(QIODevice::ReadOnly)) {
        *error = reader.errorString();
        return false;
    }
    char buffer[65536];
    qint64 total = 0;
    for (;;) {
        const qint64 n = reader.read(buffer, sizeof buffer);
        if (n < 0 || reader.failed()) {
            *error = QStringLiteral("архив %1 не читается: %2").arg(zipPath, reader.errorString());
            return false;
        }
        if (n == 0)
            break;
        total += n;
    }
    if (total != size || reader.entrySize() != size) {
        *error = QStringLiteral("в архиве %1 %2 байт вместо %3").arg(zipPath).arg(total).arg(size);
        return false;
    }
    return true;
}

void say(const OldDataProgress& progress, const QString& line)
{
    if (progress.log)
        progress.log(line, true);
}

// Named texts of the steps: the snapshot ("Запуск чистки базы"), the
// delete ("Чистка базы от устаревших записей"), the check of the zip
// ("Обработка файла:"); the mileage step says "Обработка объекта:".
constexpr int kSnapshotStep = 791, kDeleteStep = 492, kFileStep = 1191;

void beginStep(const OldDataProgress& progress, const QString& text)
{
    if (progress.step)
        progress.step(text);
}

}  // namespace

QString oldDataCutoff(double now, double tzOffset, int days)
{
    return dec_date(std::floor(now + tzOffset - days));
}

bool hasOldData(QSqlDatabase& db, const OldDataPlan& plan, QString* error)
{
    const QString column = plan.perObject ? QStringLiteral("mtime") : QStringLiteral("date");
    QVector<qint32> ids = plan.perObject ? plan.objects : QVector<qint32>{0};
    for (qint32 id : ids) {
        const QString table = tableOf(plan.perObject, id);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 < ? LIMIT 1").arg(quoteIdentifier(table), column));
        q.addBindValue(plan.cutoff);
        if (!q.exec()) {
            if (error)
                *error = table + QStringLiteral(": ") + q.lastError().text();
            return true;
        }
        if (q.next())
            return true;
    }
    return false;
}

QString archiveBaseName(qint32 idObj, const QDateTime& moment)
{
    return QString::number(idObj) + QLatin1Char('_') + backupStamp(moment);
}

bool scratchRows(QSqlDatabase& db, const QString& table, qint32 perObjectId, QHash<qint32, ScratchRows>* out,
                 QString* error)
{
    out->clear();
    const bool perObject = perObjectId != 0;
    // The moment as a day number and seconds, free of any time-zone
    // conversion on the client.
    const QString sql = perObject
        ? QStringLiteral("SELECT 0, TO_DAYS(MIN(mtime)), TIME_TO_SEC(MIN(mtime)), COUNT(*) FROM %1")
              .arg(quoteIdentifier(table))
        : QStringLiteral("SELECT id_obj, TO_DAYS(MIN(TIMESTAMP(date, time))), TIME_TO_SEC(MIN(TIMESTAMP(date, time))), "
                         "COUNT(*) FROM %1 GROUP BY id_obj")
              .arg(quoteIdentifier(table));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        const qint64 rows = q.value(3).toLongLong();
        if (rows == 0)
            continue;
        ScratchRows& r = (*out)[perObject ? perObjectId : q.value(0).toInt()];
        r.rows = rows;
        r.firstTime = q.value(1).isNull()
            ? 0
            : double(q.value(1).toLongLong() - kToDaysOfDayCountZero) + q.value(2).toLongLong() / 86400.0;
    }
    return true;
}

OldDataArchiver::OldDataArchiver(QSqlDatabase& db, ScratchDistance* distance, Objects* objects, SqlRunner* runner)
    : db_(db), distance_(distance), objects_(objects), runner_(runner)
{
}

namespace {

bool isStopped(const OldDataProgress& progress)
{
    return progress.stopped && progress.stopped();
}

}  // namespace

SqlResult OldDataArchiver::deleteSnapshotRows(const QString& table, QSqlDatabase* on,
                                              std::optional<std::pair<qint64, qint64>> ids)
{
    QString del = QStringLiteral("DELETE QUICK g FROM %1 AS g INNER JOIN tmpgps AS t ON g.id = t.id")
                      .arg(quoteIdentifier(table));
    // Ids are whole numbers read from the snapshot: written as numbers.
    if (ids)
        del += QStringLiteral(" WHERE g.id BETWEEN %1 AND %2 AND t.id BETWEEN %1 AND %2")
                   .arg(ids->first)
                   .arg(ids->second);
    if (runner_)
        return runner_->runOnWorker(del);
    return SqlRunner::exec(on ? *on : db_, del);
}

bool OldDataArchiver::snapshotIds(qint64* first, qint64* last)
{
    const WorkerJob range = [](QSqlDatabase& db) {
        SqlResult r;
        QSqlQuery q(db);
        r.ok = q.exec(QStringLiteral("SELECT MIN(id), MAX(id) FROM tmpgps")) && q.next() && !q.value(0).isNull();
        if (r.ok)
            r.numbers << q.value(0).toLongLong() << q.value(1).toLongLong();
        else
            r.error = q.lastError().text();
        return r;
    };
    const SqlResult r = runner_ ? runner_->runJobOnWorker(range) : range(db_);
    if (!r.ok || r.numbers.size() != 2)
        return false;
    *first = r.numbers[0];
    *last = r.numbers[1];
    return true;
}

SqlResult OldDataArchiver::deleteSnapshotSlices(const OldDataPlan& plan, const QString& table, qint64 n,
                                                const OldDataProgress& progress)
{
    qint64 first = 0;
    qint64 last = 0;
    const qint64 slice = std::max<qint64>(1, plan.deleteSliceIds);
    // Without the range (it could not be read), in one statement.
    if (!snapshotIds(&first, &last))
        return deleteSnapshotRows(table);
    SqlResult all;
    all.ok = true;
    all.rowsAffected = 0;
    for (qint64 from = first; from <= last; from += slice) {
        const qint64 to = std::min(last, from + slice - 1);
        const SqlResult part = deleteSnapshotRows(table, nullptr, std::make_pair(from, to));
        if (!part.ok) {
            SqlResult failed = part;
            failed.rowsAffected = all.rowsAffected;
            return failed;
        }
        all.rowsAffected += std::max<qint64>(0, part.rowsAffected);
        if (progress.deleted)
            progress.deleted(std::min(all.rowsAffected, n), n);
        if (to == last)
            break;  // no overflow past the highest id
        if (isStopped(progress)) {
            // The rows left are in the archive already and stay in the table.
            all.ok = false;
            all.error = QStringLiteral("удаление остановлено (программа закрывается), удалено строк: %1 из %2")
                            .arg(all.rowsAffected)
                            .arg(n);
            return all;
        }
    }
    return all;
}

qint64 OldDataArchiver::snapshotRowsLeft(const QString& table, QSqlDatabase* on, QString* error)
{
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 AS g INNER JOIN tmpgps AS t ON g.id = t.id")
                            .arg(quoteIdentifier(table));
    const WorkerJob count = [sql](QSqlDatabase& db) {
        SqlResult r;
        QSqlQuery q(db);
        r.ok = q.exec(sql) && q.next();
        if (r.ok)
            r.numbers << q.value(0).toLongLong();
        else
            r.error = q.lastError().text();
        return r;
    };
    // On a connection of its own when there is a runner: the main one may
    // have gone with the link as well.
    SqlResult r;
    if (runner_) {
        r = runner_->runJobOnWorker(count);
    } else {
        r = count(on ? *on : db_);
    }
    if (!r.ok || r.numbers.isEmpty()) {
        if (error)
            *error = r.error;
        return -1;
    }
    return r.numbers.first();
}

void OldDataArchiver::dropScratch()
{
    exec(db_, tmpGpsDropStatement(), nullptr);
}

OldDataResult OldDataArchiver::run(const OldDataPlan& plan, const OldDataProgress& progress)
{
    OldDataResult result;
    // What a run killed while writing left.
    const QString unfinished = QDir(plan.folder).filePath(QLatin1String(kUnfinishedArchives));
    if (!plan.folder.isEmpty() && QFileInfo(unfinished).isDir() && !QDir(unfinished).removeRecursively())
        say(progress, QStringLiteral("Незавершённый архив прошлого запуска не удалён: ") + unfinished);
    // The rows an earlier run deleted without carrying their mileage
    // (its delete stopped or cut, or its mileage save failed) are carried
    // first; until that is done no pass runs, as each begins by dropping
    // tmpgps.
    if (!carryLeftover(plan, progress, result)) {
        // Not run at all.
    } else if (plan.perObject) {
        for (int i = 0; i < plan.objects.size() && !result.outcomeUnknown && !isStopped(progress); ++i)
            pass(plan, i, plan.objects[i], progress, result);
    } else {
        pass(plan, 0, plan.objects.isEmpty() ? 0 : plan.objects.first(), progress, result);
    }
    if (!plan.folder.isEmpty())
        QDir().rmdir(unfinished);
    return result;
}

bool OldDataArchiver::carryMileage(const OldDataPlan& plan, qint32 idObj, const ScratchRows& rows,
                                   QString* error, bool* unknown)
{
    if (rows.rows == 0)
        return true;  // nothing of this object goes: its snapshot stays
    double km = 0;
    if (!distance_->scratchKm(db_, QStringLiteral("tmpgps"), idObj, plan.perObject, &km, error))
        return false;
    const double first = rows.firstTime;
    const int at = objects_ ? objects_->ind_from_id_obj(idObj) : -1;
    double prkm1 = 0, prtm2 = 0, prkm2 = 0;
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("SELECT prkm1, prtm2, prkm2 FROM gps_objects WHERE id_obj = ?"));
    q.addBindValue(idObj);
    if (!q.exec()) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    if (q.next()) {
        prkm1 = q.value(0).toDouble();
        prtm2 = q.value(1).isNull() ? 0 : toDayCount(q.value(1).toDateTime());
        prkm2 = q.value(2).toDouble();
    } else if (at < 0) {
        return true;  // an object the directory does not hold
    }
    if (at >= 0) {
        const obj& o = objects_->allObjects[size_t(at)].obj;
        prkm1 = o.prkm1;
        prtm2 = o.prtm2;
        prkm2 = o.prkm2;
    }
    const double newKm = double(Round((prkm1 + km) * 10.0)) / 10.0;
    const double newTime = storedToLocal(first, plan.tzOffset, plan.seasonalTime);
    const ProbegSaveResult saved = save_probeg(db_, idObj, newTime, newKm, prtm2, prkm2);
    if (!saved.ok) {
        if (error)
            *error = saved.error;
        if (unknown)
            *unknown = saved.outcomeUnknown;
        return false;
    }
    if (at >= 0) {
        obj& o = objects_->allObjects[size_t(at)].obj;
        o.prkm1 = newKm;
        o.prtm1 = newTime;
    }
    return true;
}

bool OldDataArchiver::pass(const OldDataPlan& plan, int index, qint32 idObj, const OldDataProgress& progress,
                           OldDataResult& result)
{
    const QString table = tableOf(plan.perObject, idObj);
    const auto fail = [&](const QString& why) {
        dropScratch();
        result.errors << QStringLiteral("%1: %2").arg(table, why);
        return false;
    };

    // 1. The snapshot.
    beginStep(progress, restr(kSnapshotStep));
    dropScratch();
    QString failure;
    const qint64 n = takeSnapshot(plan, table, &failure);
    if (n < 0)
        return fail(failure);

    // 2. The archive, complete and read back before anything goes.
    if (plan.writeArchives && !writeArchive(plan, index, idObj, table, n, progress, result, &failure))
        return fail(failure);
    if (n == 0) {
        dropScratch();
        return true;
    }

    // 3. Exactly the rows of the snapshot go. A delete whose end is unknown
    // or whose link was cut ends the pass with nothing more sent: tmpgps
    // stays, and the next run carries the mileage of its rows that went.
    beginStep(progress, restr(kDeleteStep));
    const StepEnd deleted = deleteSnapshot(plan, table, n, progress, result, &failure);
    if (deleted == StepEnd::Unknown)
        return false;
    if (deleted == StepEnd::Cut) {
        result.errors << QStringLiteral("%1: %2").arg(table, failure);
        return false;
    }

    // 4. The mileage of the rows that went, and only of them: a delete that
    // failed or stopped midway leaves the rest in the table, and the run
    // that deletes them carries theirs. Should the mileage not be saved,
    // tmpgps stays for the next run to carry it.
    QString why;
    if (deleted == StepEnd::Failed && !keepGoneRows(table, &why)) {
        result.errors << QStringLiteral("%1: %2; пробег удалённых строк не перенесён: %3").arg(table, failure, why);
        return false;
    }
    const QString deleteFailure = failure;
    const StepEnd carried = carryMileages(plan, idObj, table, progress, result, &failure);
    if (carried == StepEnd::Unknown)
        return false;
    if (carried == StepEnd::Failed) {
        result.errors << (deleted == StepEnd::Failed
                              ? QStringLiteral("%1: %2; %3").arg(table, deleteFailure, failure)
                              : QStringLiteral("%1: %2").arg(table, failure));
        return false;
    }
    if (deleted == StepEnd::Failed)
        return fail(deleteFailure);

    // 5.
    dropScratch();
    return true;
}

bool OldDataArchiver::keepGoneRows(const QString& table, QString* error)
{
    return exec(db_,
                QStringLiteral("DELETE t FROM tmpgps AS t INNER JOIN %1 AS g ON g.id = t.id")
                    .arg(quoteIdentifier(table)),
                error);
}

bool OldDataArchiver::carryLeftover(const OldDataPlan& plan, const OldDataProgress& progress,
                                    OldDataResult& result)
{
    QString why;
    {
        QSqlQuery q(db_);
        if (!q.exec(QStringLiteral("SHOW TABLES LIKE 'tmpgps'"))) {
            result.errors << QStringLiteral("tmpgps: ") + q.lastError().text();
            return false;
        }
        if (!q.next())
            return true;
    }
    // The table its rows came from: the shared one, or the table of the
    // one object whose rows it holds.
    qint32 idObj = 0;
    if (plan.perObject) {
        QSqlQuery q(db_);
        if (!q.exec(QStringLiteral("SELECT DISTINCT id_obj FROM tmpgps LIMIT 2"))) {
            result.errors << QStringLiteral("tmpgps: ") + q.lastError().text();
            return false;
        }
        QVector<qint32> ids;
        while (q.next())
            ids << (q.value(0).isNull() ? 0 : q.value(0).toInt());
        if (ids.size() != 1 || !plan.objects.contains(ids.first())) {
            dropScratch();
            return true;
        }
        idObj = ids.first();
    }
    const QString table = tableOf(plan.perObject, idObj);
    if (!keepGoneRows(table, &why)) {
        result.errors << QStringLiteral("%1: пробег строк, удалённых прошлым запуском, не перенесён: %2").arg(table, why);
        return false;
    }
    const StepEnd carried = carryMileages(plan, idObj, table, progress, result, &why);
    if (carried == StepEnd::Failed)
        result.errors << QStringLiteral("%1: пробег строк, удалённых прошлым запуском, не перенесён: %2").arg(table, why);
    if (carried != StepEnd::Done)
        return false;
    dropScratch();
    return true;
}

qint64 OldDataArchiver::takeSnapshot(const OldDataPlan& plan, const QString& table, QString* failure)
{
    QString why;
    const QString column = plan.perObject ? QStringLiteral("mtime") : QStringLiteral("date");
    // The scratch table with an index in the order the pages are read.
    // In the shared form also one by object, for the odometer's reads.
    const QString keys = plan.perObject ? QStringLiteral("KEY archive_order (mtime, id)")
                                        : QStringLiteral("KEY archive_order (date, time, id), "
                                                         "KEY object_order (id_obj, date, time)");
    const QString create =
        QStringLiteral("CREATE TABLE tmpgps (%1) ENGINE=MyISAM SELECT * FROM %2 WHERE %3 < %4")
            .arg(keys, quoteIdentifier(table), column, sqlQuote(plan.cutoff));
    if (!exec(db_, create, &why)) {
        *failure = QStringLiteral("снимок старых записей не сделан: ") + why;
        return -1;
    }
    qint64 n = -1;
    {
        QSqlQuery count(db_);
        if (count.exec(QStringLiteral("SELECT count(*) AS cnt FROM tmpgps")) && count.next())
            n = count.value(0).toLongLong();
        else
            why = count.lastError().text();
    }
    if (n < 0)
        *failure = QStringLiteral("старые записи не сосчитаны: ") + why;
    return n;
}

bool OldDataArchiver::writeArchive(const OldDataPlan& plan, int index, qint32 idObj, const QString& table, qint64 n,
                                   const OldDataProgress& progress, OldDataResult& result, QString* failure)
{
    const int passes = plan.perObject ? int(plan.objects.size()) : 1;
    QString why;
    const QString work = QDir(plan.folder).filePath(QLatin1String(kUnfinishedArchives));
    QDir().mkpath(work);
    const QString name = archiveBaseName(idObj, plan.moment);
    const QString sqlPath = QDir(work).filePath(name + QStringLiteral(".sql"));
    const QString madeZip = QDir(work).filePath(name + QStringLiteral(".zip"));
    const QString zipPath = QDir(plan.folder).filePath(name + QStringLiteral(".zip"));
    QFile file(sqlPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *failure = QStringLiteral("файл %1 не создан: %2").arg(sqlPath, file.errorString());
        return false;
    }
    TableLineOptions options;
    options.withId = true;
    options.lineTable = table;
    options.orderBy = plan.perObject ? QStringList{QStringLiteral("mtime")}
                                     : QStringList{QStringLiteral("date"), QStringLiteral("time")};
    options.pageRows = plan.pageRows;
    const TableExportResult written =
        n > 0 ? writeTableLines(db_, QStringLiteral("tmpgps"), options, file, [&](qint64 done) {
            if (progress.rows)
                progress.rows(done, n, index + 1, passes);
            return !isStopped(progress);
        })
              : TableExportResult{true, false, 0, {}};
    const bool flushed = file.flush();
    file.close();
    if (!written.ok || !flushed || written.rows != n) {
        QFile::remove(sqlPath);
        *failure = QStringLiteral("архив не записан: ") + (written.error.isEmpty() ? file.errorString() : written.error);
        return false;
    }
    const qint64 size = QFileInfo(sqlPath).size();
    const ZipProgress zipProgress = [&](int percent) {
        if (progress.zip)
            progress.zip(percent);
        return !isStopped(progress);
    };
    beginStep(progress, QFileInfo(zipPath).fileName());
    bool zipped = zipSingleFile(sqlPath, madeZip, zipProgress, &why);
    if (zipped) {
        beginStep(progress, restr(kFileStep) + QLatin1Char(' ') + QFileInfo(zipPath).fileName());
        zipped = verifyZip(madeZip, size, &why);
    }
    if (!zipped) {
        QFile::remove(sqlPath);
        QFile::remove(madeZip);
        *failure = QStringLiteral("архив не сжат: ") + why;
        return false;
    }
    QFile::remove(sqlPath);
    // Complete: into the folder in one step (a file of the same name,
    // made in the same second, is replaced as before).
    if (std::rename(QFile::encodeName(madeZip).constData(), QFile::encodeName(zipPath).constData()) != 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(madeZip);
        *failure = QStringLiteral("архив %1 не перенесён в папку архивов: %2").arg(zipPath, why);
        return false;
    }
    result.archives << zipPath;
    return true;
}

OldDataArchiver::StepEnd OldDataArchiver::carryMileages(const OldDataPlan& plan, qint32 idObj, const QString& table,
                                                        const OldDataProgress& progress, OldDataResult& result,
                                                        QString* failure)
{
    const auto say = [&](const QString& line, bool append) {
        if (progress.log)
            progress.log(line, append);
    };
    QString why;
    say(restr(kObjectsText) + QString::number(idObj), true);
    QHash<qint32, ScratchRows> mileages;
    if (!distance_) {
        *failure = QStringLiteral("пробег не рассчитан: расчет пробега не подключен");
        return StepEnd::Failed;
    }
    if (!scratchRows(db_, QStringLiteral("tmpgps"), plan.perObject ? idObj : 0, &mileages, &why)) {
        *failure = QStringLiteral("пробег не рассчитан: ") + why;
        return StepEnd::Failed;
    }
    const QVector<qint32> carried = plan.perObject ? QVector<qint32>{idObj} : plan.objects;
    for (qint32 id : carried) {
        say(restr(kObjectText) + QString::number(id), false);
        beginStep(progress, restr(kObjectText) + QString::number(id));
        bool unknown = false;
        if (!carryMileage(plan, id, mileages.value(id), &why, &unknown)) {
            if (unknown) {
                // tmpgps stays: nothing more is sent. Should the mileage
                // have been carried, the next run carrying the rows of tmpgps
                // that went would count them twice; the user is told.
                result.outcomeUnknown = true;
                result.errors << QStringLiteral("%1: связь с сервером потеряна во время записи пробега объекта %2 в "
                                                "gps_objects, записан ли он, неизвестно (%3)")
                                     .arg(table)
                                     .arg(id)
                                     .arg(why);
                return StepEnd::Unknown;
            }
            *failure = QStringLiteral("пробег объекта %1 не сохранён: %2").arg(id).arg(why);
            return StepEnd::Failed;
        }
        if (const int at = objects_ ? objects_->ind_from_id_obj(id) : -1; at >= 0 && mileages.value(id).rows > 0) {
            const obj& o = objects_->allObjects[size_t(at)].obj;
            result.carried.push_back({id, o.prkm1, o.prtm1});
        }
        say(restr(kObjectDone) + QString::number(id), false);
    }
    say(restr(kObjectsDone), false);
    return StepEnd::Done;
}

OldDataArchiver::StepEnd OldDataArchiver::deleteSnapshot(const OldDataPlan& plan, const QString& table, qint64 n,
                                                         const OldDataProgress& progress, OldDataResult& result,
                                                         QString* failure)
{
    QString why;
    SqlResult deleted = deleteSnapshotSlices(plan, table, n, progress);
    if (!deleted.ok && isLostLinkError(deleted.nativeCode) && isStopped(progress)) {
        // The program is closing and cut the link of a slice that waited
        // (a table another workstation holds): nothing more is sent, a new
        // connection would wait on the same table. The rows not deleted are
        // in the archive already and stay in the table; the cut slice may
        // still run on the server once the table is free.
        *failure = QStringLiteral("удаление прервано (программа закрывается), удалено строк: %1 из %2")
                       .arg(qMax<qint64>(0, deleted.rowsAffected))
                       .arg(n);
        return StepEnd::Cut;
    }
    if (!deleted.ok && isLostLinkError(deleted.nativeCode)) {
        // The server may have deleted all, some or none of them: the rows
        // of the snapshot still in the table say which, and what is left of
        // them goes now (their mileage is carried already). Deleting by the
        // snapshot twice deletes nothing more.
        const QString lost = deleted.error;
        // Without a runner, on a new connection of this thread.
        std::unique_ptr<ClonedConnection> fresh;
        QSqlDatabase freshDb;
        if (!runner_) {
            fresh = std::make_unique<ClonedConnection>(db_);
            if (fresh->isOpen())
                freshDb = fresh->db();
        }
        QSqlDatabase* on = freshDb.isOpen() ? &freshDb : nullptr;
        const qint64 left = snapshotRowsLeft(table, on, &why);
        if (left > 0)
            deleted = deleteSnapshotRows(table, on);
        if (left < 0 || (!deleted.ok && isLostLinkError(deleted.nativeCode))) {
            // Nothing more is sent: tmpgps stays for the next run, which
            // takes again whatever old rows are left.
            result.outcomeUnknown = true;
            result.errors << QStringLiteral("%1: связь с сервером потеряна во время удаления старых записей, "
                                            "удалены ли они, неизвестно (%2)")
                                 .arg(table, left < 0 ? lost + QStringLiteral("; ") + why : deleted.error);
            return StepEnd::Unknown;
        }
        if (left == 0) {
            deleted.ok = true;
            deleted.rowsAffected = n;
        } else if (deleted.ok) {
            deleted.rowsAffected = n;  // the first attempt's share and the rest
        }
    }
    if (!deleted.ok) {
        *failure = QStringLiteral("старые записи не удалены: ") + deleted.error;
        return StepEnd::Failed;
    }
    result.moved += deleted.rowsAffected >= 0 ? deleted.rowsAffected : n;
    return StepEnd::Done;
}

}  // namespace corvane
