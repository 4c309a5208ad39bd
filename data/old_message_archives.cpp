#include "data/old_message_archives.h"

#include "data/archive_restore.h"
#include "data/connection.h"
#include "data/job_progress.h"
#include "data/objects.h"
#include "data/old_data_archive.h"
#include "data/old_message_archives_host.h"
#include "data/open_links.h"
#include "data/restructure.h"
#include "data/sql_runner.h"
#include "platform/appdir.h"
#include "platform/worker_call.h"
#include "shell/database_connection.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/message_balloon.h"
#include "shell/session.h"
#include "shell/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace corvane {
namespace {

constexpr int kAskCheck = 484, kAskTitle = 485, kAskText = 1538;
constexpr int kCleanupDone = 492;
constexpr int kBytes = 493;
constexpr int kNothingTitle = 1189, kNothingText = 1190;
constexpr int kFileText = 1191, kRecordText = 1192, kRecordDone = 1193;
constexpr int kRestoredText = 1194, kRestoredFiles = 1195;
// A close during the archive run or a restore: the slice or batch under
// way gets this long, then the worker's link is cut. A slice takes about a
// second; the close's saves still have most of their bound
// (shell/shutdown.h) after it.
constexpr int kStopCutMs = 1500;
// A restore's bar, per mille: the check of the file (by the bytes of its
// content read) up to kCheckShare, then the load (by the lines stored).
constexpr qint64 kCheckShare = 150;

struct ArchiveFile {
    QString name;
    double created = 0;  // day count
    qint32 size = 0;
};

}  // namespace

QString archiveSizeText(qint64 bytes)
{
    double size = double(bytes);
    int unit = 0;
    while (size > 1024 && unit < 2) {
        size /= 1024;
        ++unit;
    }
    const double rounded = double(qRound64(size * 100)) / 100;
    return QString::number(rounded, 'f', unit == 0 ? 0 : 2) + QLatin1Char(' ') + restr(kBytes + unit);
}

QVector<QStringList> archiveListRows(const QString& folder, int column)
{
    QVector<ArchiveFile> files;
    const QFileInfoList infos = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& info : infos) {
        QDateTime born = info.birthTime();
        if (!born.isValid())
            born = info.lastModified();
        files.push_back({info.fileName(), toDayCount(born), qint32(qMin<qint64>(info.size(), 0x7fffffff))});
    }
    std::stable_sort(files.begin(), files.end(), [column](const ArchiveFile& a, const ArchiveFile& b) {
        if (column == 1)
            return a.created < b.created;
        if (column == 2)
            return a.size < b.size;
        return a.name < b.name;
    });
    QVector<QStringList> rows;
    for (const ArchiveFile& f : files)
        rows.push_back({f.name, fromDayCount(f.created).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                        archiveSizeText(f.size)});
    return rows;
}

OldMessageArchives::OldMessageArchives(OldMessageArchivesHost& host, const Settings& settings, Session& session,
                                       DatabaseConnection& connection, SqlRunner& runner, Objects& objects)
    : host_(host), settings_(settings), session_(session), connection_(connection), runner_(runner), objects_(objects)
{
}

QString OldMessageArchives::archiveFolder() const
{
    return QDir(appDir()).filePath(QStringLiteral("archives/") + settings_.dbName) + QLatin1Char('/');
}

void OldMessageArchives::failed(const QString& text, const QStringList& details)
{
    host_.reportError(text);
    for (const QString& line : details)
        host_.reportError(line);
}

OldDataResult OldMessageArchives::runOnWorker(const OldDataPlan& plan, const OldDataProgress& steps)
{
    // The run works on a worker with a connection of its own and copies
    // of what it reads of the program: the objects (whose mileage it
    // carries) and the odometer's settings. Its steps come back here in
    // order; the mileage carried goes into the objects at the end.
    const ConnectionParams params = runner_.workerParams();
    Objects copy = objects_;
    ScratchDistance& distance = host_.scratchDistance();
    const std::unique_ptr<ScratchDistance> detached = distance.detached(plan.objects);
    ScratchDistance* used = detached ? detached.get() : &distance;
    QObject context;
    const auto onMain = [&context](std::function<void()> fn) {
        QMetaObject::invokeMethod(&context, std::move(fn), Qt::QueuedConnection);
    };
    OldDataProgress told;
    if (steps.rows)
        told.rows = [&](qint64 done, qint64 total, int pass, int passes) {
            onMain([&steps, done, total, pass, passes] { steps.rows(done, total, pass, passes); });
        };
    if (steps.zip)
        told.zip = [&](int percent) { onMain([&steps, percent] { steps.zip(percent); }); };
    if (steps.deleted)
        told.deleted = [&](qint64 done, qint64 total) {
            onMain([&steps, done, total] { steps.deleted(done, total); });
        };
    if (steps.log)
        told.log = [&](const QString& line, bool append) { onMain([&steps, line, append] { steps.log(line, append); }); };
    if (steps.step)
        told.step = [&](const QString& text) { onMain([&steps, text] { steps.step(text); }); };
    // The work refers to this frame: a close meanwhile tells it to stop
    // (after the slice or page under way) and waits for its end. A
    // statement that waits for a table another workstation holds would
    // keep the close waiting: once the slice under way has had its time,
    // the run's link is cut and the statement ends at once.
    std::atomic<bool> stop = false;
    told.stopped = [&stop] { return stop.load(); };
    const QString link = ConnectionFactory::uniqueName(QStringLiteral("archive_run"));
    OldDataResult result;
    waitForWorkerStopping(
        [&params, &plan, &copy, used, &told, &result, link] {
            ScopedConnection connection(params, ScopedConnection::Named{link});
            if (!connection.isOpen()) {
                result.errors << QStringLiteral("соединение с базой не открыто: ") + connection.error();
                return;
            }
            QSqlDatabase db = connection.db();
            OldDataArchiver archiver(db, used, &copy, nullptr);
            result = archiver.run(plan, told);
        },
        [&stop, &context, link] {
            stop = true;
            QTimer::singleShot(kStopCutMs, &context, [link] { OpenLinks::cut(link); });
        });
    // A cut asked after the connection was closed is forgotten.
    OpenLinks::remove(link);
    for (const CarriedMileage& m : result.carried) {
        const int at = objects_.ind_from_id_obj(m.idObj);
        if (at < 0)
            continue;
        obj& o = objects_.allObjects[size_t(at)].obj;
        o.prkm1 = m.km;
        o.prtm1 = m.time;
    }
    return result;
}

qint32 OldMessageArchives::refresh_archives()
{
    lastErrors_.clear();
    if (running_)
        return 0;
    if (host_.hasList())
        host_.showList({});
    if (!settings_.archiveOldData)
        return 0;
    const QString folder = archiveFolder();
    QDir().mkpath(folder);
    if (!QFileInfo(folder).isDir())
        return 0;
    QSqlDatabase db = connection_.database();
    if (!db.isOpen())
        return 0;
    OldDataPlan plan;
    plan.perObject = perObjectTables(settings_.source());
    for (const all_obj& o : objects_.allObjects)
        plan.objects << o.obj.id_obj;
    plan.cutoff = oldDataCutoff(Now(), session_.tzOffset, settings_.oldDataDays);
    bool archive = true;
    if (!settings_.cleanupTaskOn) {
        // Asked only when there is something to remove: not on a new
        // database, nor at every options Apply of a clean one.
        QString why;
        const bool old = hasOldData(db, plan, &why);
        if (!why.isEmpty())
            host_.log(QStringLiteral("Поиск устаревших записей: ") + why);
        if (!old)
            return 0;
        const int answer = host_.balloon().askWithCheckBox(restr(kAskTitle), restr(kAskText),
                                                           BalloonKind::Confirmation, BalloonButtons::YesNo,
                                                           restr(kAskCheck), &archive, true);
        if (!MessageBalloon::confirmed(answer))
            return 0;
    }

    running_ = true;
    plan.writeArchives = archive;
    plan.folder = folder;
    plan.moment = QDateTime::currentDateTime();
    plan.tzOffset = session_.tzOffset;
    plan.seasonalTime = settings_.seasonalTime;
    host_.archivingBusy(true);
    OldDataResult result;
    {
        const std::unique_ptr<JobProgress> progress = host_.progress(false);
        OldDataProgress steps;
        qint64 shown = 0;
        steps.rows = [&](qint64 done, qint64 total, int pass, int passes) {
            if (done - shown < 1000 && done < total)
                return;
            shown = done;
            progress->setTotal(total);
            progress->step(done);
            QString text = QString::number(done) + QLatin1Char('/') + QString::number(total);
            if (plan.perObject)
                text += QStringLiteral(" (%1/%2)").arg(pass).arg(passes);
            progress->text(text);
        };
        steps.zip = [&](int percent) { progress->percent(percent); };
        // The delete's bar moves with the rows deleted; its text stays the step's.
        steps.deleted = [&](qint64 done, qint64 total) {
            if (total > 0)
                progress->percent(int(std::clamp<qint64>(done * 100 / total, 0, 100)));
        };
        steps.log = [this](const QString& line, bool append) { host_.log(line, append); };
        // A step without a measure of its own: the bar starts again and
        // the text says what runs.
        steps.step = [&](const QString& text) {
            progress->percent(0);
            progress->text(text);
        };
        result = runOnWorker(plan, steps);
    }
    host_.archivingBusy(false);
    running_ = false;
    if (NestedWaits::givingUp()) {
        // The program is ending: what stopped goes to the log, nothing more,
        // and the close's list of what it did not save names the run.
        lastErrors_ = result.errors;
        for (const QString& line : result.errors)
            host_.log(line, true);
        if (!result.ok())
            session_.stoppedByClose << QStringLiteral("архивирование старых сообщений не завершено");
        return qint32(qMin<qint64>(result.moved, 0x7fffffff));
    }
    if (!result.ok()) {
        lastErrors_ = result.errors;
        failed(result.outcomeUnknown
                   ? QStringLiteral("Чистка базы от устаревших записей прервана: связь с сервером потеряна")
                   : QStringLiteral("Чистка базы от устаревших записей не завершена: старые записи этих таблиц не удалены"),
               result.errors);
    } else if (!settings_.cleanupTaskOn) {
        host_.balloon().OperationComplete(restr(kCleanupDone));
    }
    refresh_olds();
    host_.refreshMap();
    return qint32(qMin<qint64>(result.moved, 0x7fffffff));
}

bool OldMessageArchives::runCleanup(QString* error)
{
    refresh_archives();
    if (lastErrors_.isEmpty())
        return true;
    if (error)
        *error = lastErrors_.join(QStringLiteral("; "));
    return false;
}

void OldMessageArchives::refresh_olds()
{
    if (!host_.hasList())
        return;
    const QString folder = archiveFolder();
    host_.showList(QFileInfo(folder).isDir() ? archiveListRows(folder, host_.sortColumn()) : QVector<QStringList>());
}

void OldMessageArchives::btArchOldClick()
{
    if (refresh_archives() == 0 && lastErrors_.isEmpty())
        host_.balloon().ask(restr(kNothingTitle), restr(kNothingText), BalloonKind::Information, BalloonButtons::Ok);
}

void OldMessageArchives::btDeleteOldClick()
{
    if (!host_.hasList())
        return;
    const QString folder = archiveFolder();
    if (QFileInfo(folder).isDir()) {
        for (const QString& name : host_.tickedArchives()) {
            const QString path = folder + name;
            if (!QFile::remove(path) && QFileInfo::exists(path))
                failed(QStringLiteral("Архив %1 не удалён").arg(path), {});
        }
    }
    refresh_olds();
}

ArchiveRestoreResult OldMessageArchives::restoreOnWorker(const QString& path, JobProgress& progress)
{
    // The file is unpacked, checked and loaded on a worker with a
    // connection of its own; its steps reach the bars here.
    const ConnectionParams params = runner_.workerParams();
    std::atomic<bool> stop = false;
    progress.setTotal(1000);
    QObject context;
    const ArchiveRestoreProgress told = [&context, &stop, &progress, this](const ArchiveRestoreStep& step) {
        QMetaObject::invokeMethod(&context, [&progress, &stop, step, this] {
            const qint64 share = step.total > 0 ? step.done * 1000 / step.total : 0;
            progress.step(step.checking ? share * kCheckShare / 1000 : kCheckShare + share * (1000 - kCheckShare) / 1000);
            const bool going = step.checking
                ? progress.text(restr(kFileText) + QStringLiteral(" %1%").arg(share / 10))
                : progress.text(restr(kRecordText) + QString::number(step.done) + restr(kRecordDone));
            if (!going || session_.closing)
                stop = true;
        }, Qt::QueuedConnection);
        return !stop;
    };
    // The work refers to this frame: giving up stops it (after the batch
    // under way) and waits for its end. A statement that waits for a table
    // another workstation holds would keep the close waiting: once the
    // batch has had its time, the restore's link is cut and the statement
    // ends at once. Each batch lands in the table in one statement, so the
    // table holds a cut batch whole (should the server still run it once the
    // table is free) or not at all, and a later restore of the file stores
    // only the rows the table does not hold.
    const QString link = ConnectionFactory::uniqueName(QStringLiteral("archive_restore"));
    ArchiveRestoreResult result;
    waitForWorkerStopping(
        [&params, &path, &told, &result, link] {
            ScopedConnection connection(params, ScopedConnection::Named{link});
            if (!connection.isOpen()) {
                result.error = connection.error();
                return;
            }
            QSqlDatabase db = connection.db();
            result = restoreArchive(db, path, told);
        },
        [&stop, &context, link] {
            stop = true;
            QTimer::singleShot(kStopCutMs, &context, [link] { OpenLinks::cut(link); });
        });
    // A cut asked after the connection was closed is forgotten.
    OpenLinks::remove(link);
    return result;
}

bool OldMessageArchives::restoreTicked(const QStringList& names, qint64* stored, qint64* present, bool* shared,
                                       QStringList* problems)
{
    const QString folder = archiveFolder();
    const int m = int(names.size());
    const std::unique_ptr<JobProgress> progress = host_.progress(true);
    for (int k = 1; k <= m; ++k) {
        const QString& name = names[k - 1];
        host_.restoringFile(restr(kFileText) + QString::number(k) + QLatin1Char('/') + QString::number(m), name);
        QCoreApplication::processEvents();
        const QString path = folder + name;
        if (!QFileInfo(path).isFile())
            continue;
        const ArchiveRestoreResult r = restoreOnWorker(path, *progress);
        *stored += r.stored;
        *present += r.present;
        if (!r.ok)
            *problems << QStringLiteral("%1: %2").arg(name, r.error);
        else if (r.failed > 0)
            *problems << QStringLiteral("%1: не записано строк: %2 из %3").arg(name).arg(r.failed).arg(r.lines);
        if (r.ok && r.sharedTable)
            *shared = true;
        if (session_.closing || NestedWaits::givingUp())
            return k == m && r.ok;
    }
    return true;
}

void OldMessageArchives::btRestoreOldClick()
{
    if (!host_.hasList() || running_)
        return;
    const QStringList ticked = host_.tickedArchives();
    const int m = int(ticked.size());
    if (m == 0 || !connection_.database().isOpen())
        return;
    running_ = true;
    host_.restoringBusy(true);
    bool shared = false;
    qint64 stored = 0;
    qint64 present = 0;
    QStringList problems;
    const bool finished = restoreTicked(ticked, &stored, &present, &shared, &problems);
    if (NestedWaits::givingUp()) {
        // The program is ending: the close's list of what it did not save
        // names the restore. The files stay as they are; restoring them
        // again later stores only what the table does not hold.
        host_.restoringBusy(false);
        running_ = false;
        if (!finished)
            session_.stoppedByClose << QStringLiteral("восстановление сообщений из архивов не завершено");
        return;
    }
    if (perObjectTables(settings_.source()) && shared) {
        Restructurer(runner_, [this](const QString& line, bool append) { host_.log(line, append); })
            .restructure_base();
    }
    host_.restoringBusy(false);
    running_ = false;
    host_.log(QStringLiteral("Из архивов восстановлено записей: %1").arg(stored)
              + (present > 0 ? QStringLiteral(" (уже были в базе и не записаны повторно: %1)").arg(present)
                             : QString()));
    if (!problems.isEmpty()) {
        failed(QStringLiteral("Восстановление данных из архивов: ошибки в %1 из %2 файлов").arg(problems.size()).arg(m),
               problems);
        host_.balloon().ask(QString::fromUtf8(kTitleErrorLower),
                            QStringLiteral("Восстановление данных из архивов завершено с ошибками:\n")
                                + problems.mid(0, 3).join(QLatin1Char('\n')),
                            BalloonKind::Error, BalloonButtons::Ok);
        return;
    }
    host_.balloon().OperationComplete(restr(kRestoredText) + QString::number(m) + restr(kRestoredFiles));
}

void OldMessageArchives::btViewClick()
{
    if (!host_.hasList())
        return;
    const QString current = host_.currentArchive();
    if (current.isNull())
        return;
    const QString path = archiveFolder() + current;
    if (!QFileInfo(path).isFile() || !host_.hasViewer())
        return;
    const bool asSql = host_.viewAsSql();
    QString why;
    QStringList lines;
    bool read = false;
    if (asSql) {
        read = forEachArchiveLine(path, [&](const QString& line) {
            lines << line;
            return true;
        }, &why);
    } else {
        session_.processingShown = true;
        qint64 count = 0;
        read = forEachArchiveLine(path, [&](const QString& line) {
            lines << host_.readableLine(line);
            if (++count % 100 == 0) {
                session_.processingCaption = QString::number(count);
                QCoreApplication::processEvents();
            }
            return !session_.closing;
        }, &why);
        session_.processingShown = false;
        session_.processingCaption.clear();
    }
    if (!read)
        failed(QStringLiteral("Архив %1 прочитан не полностью").arg(path), {why});
    host_.view(lines.join(QLatin1Char('\n')), asSql);
}

}  // namespace corvane
