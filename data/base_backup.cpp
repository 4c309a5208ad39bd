#include "data/base_backup.h"

#include "data/base_work.h"
#include "data/data_module.h"
#include "data/database_page.h"
#include "data/db_backup.h"
#include "data/db_restore.h"
#include "data/sql_table_file.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/language.h"
#include "shell/message_balloon.h"
#include "shell/settings.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace corvane {
namespace {

// Named texts of the copy and the restore.
constexpr int kBackupStart = 1137, kBackupDone = 1138, kBackupDoneFile = 1139, kBackupEnd = 1140;
constexpr int kRestoreRecord = 1141, kRestoreDone = 1142;
constexpr int kRestoredText = 1143, kRestoredFile = 1144;
constexpr int kRestoredRestart = 1146;  // title 1145 "ВНИМАНИЕ!" as every restart's

constexpr char kRestoreFilter[] = "SQL - файлы (*.sql);;ZIP - файлы (*.zip)";

// The share of the bar the rows fill when the copy is zipped: zipping the
// file takes about twice as long as writing it (1,000,000 messages on an idle
// machine: about 2.6 s to write the rows, 4.8 s to zip them).
constexpr int kRowsShare = 35;

// The copy's one bar: the rows fill it (or their share of it when the copy
// is zipped, the zipping the rest), the count of rows in the text; the bar
// only moves forward, whatever the phases report.
class CopyBar {
public:
    CopyBar(JobProgress& progress, bool zip) : progress_(progress), rowsShare_(zip ? kRowsShare : 100) {}

    bool rows(qint64 done, qint64 total)
    {
        const bool going = progress_.text(QString::number(total) + QLatin1Char('/') + QString::number(done));
        const int percent = total > 0 ? int(qMin<qint64>(done, total) * rowsShare_ / total) : 0;
        return show(percent) && going;
    }
    bool zip(int percent) { return show(rowsShare_ + qBound(0, percent, 100) * (100 - rowsShare_) / 100); }

private:
    bool show(int percent)
    {
        if (percent <= shown_)
            return true;
        shown_ = percent;
        return progress_.percent(percent);
    }

    JobProgress& progress_;
    const int rowsShare_;
    int shown_ = 0;
};

// The rows and the zipping of a copy on `progress`.
BackupResult copyWith(JobProgress& progress, QSqlDatabase& db, const QString& path, bool zip)
{
    CopyBar bar(progress, zip);
    BackupProgress steps;
    steps.rows = [&bar](qint64 done, qint64 total) { return bar.rows(done, total); };
    steps.zip = [&bar](int percent) { return bar.zip(percent); };
    return backupDatabase(db, path, zip, steps);
}

}  // namespace

BaseBackup::BaseBackup(App& app, DataModule& data, DatabasePage& page) : app_(app), data_(data), page_(page) {}

void BaseBackup::copyOnPage()
{
    QString path = page_.saveFileName(QString::fromUtf8(kSaveSqlTitle), QString::fromUtf8(kSqlFilter));
    if (path.isEmpty())
        return;
    path = withSqlExtension(path);
    const bool zip = page_.zipWanted();
    QSqlDatabase db = data_.db();
    if (!db.isOpen()) {
        showBaseError(app_, QStringLiteral("Копия базы не сделана: нет подключения к базе данных"));
        return;
    }
    BackupResult r;
    {
        showPanelNow(page_, true);
        const std::unique_ptr<JobProgress> progress = page_.progress(JobView::PageBarLabel);
        r = copyWith(*progress, db, path, zip);
    }
    showPanelNow(page_, false);
    const QString& name = app_.settings.dbName;
    if (!r.ok) {
        QStringList details;
        if (!r.file.isEmpty())
            details << QStringLiteral("Копия осталась в файле %1").arg(r.file);
        showBaseError(app_, QStringLiteral("Копия базы %1 не сделана: %2").arg(name, r.error), details);
        return;
    }
    app_.Memo_Lines_Add(QStringLiteral("Копия базы %1: %2 записей в файле %3").arg(name).arg(r.rows).arg(r.file));
    app_.balloon.OperationComplete(restr(kBackupDone) + name + restr(kBackupDoneFile) + r.file + QLatin1Char('"'));
}

bool BaseBackup::plannedBackup(QString* whyNot)
{
    const QString folder = QDir(appDir()).filePath(QStringLiteral("backup"));
    QDir().mkpath(folder);
    if (!QFileInfo(folder).isDir()) {
        if (whyNot)
            *whyNot = QStringLiteral("папка %1 не создана").arg(folder);
        return false;
    }
    const QString path = plannedBackupPath(appDir(), app_.settings.dbName, QDateTime::currentDateTime());
    app_.Memo_Lines_Add(stampedLine(restr(kBackupStart)));
    Frame* frame = app_.frame();
    if (frame)
        frame->showGlobe(true);
    BackupResult r;
    QSqlDatabase db = data_.db();
    if (!db.isOpen()) {
        r.error = QStringLiteral("нет подключения к базе данных");
    } else {
        const std::unique_ptr<JobProgress> progress = page_.progress(JobView::StatusBar);
        r = copyWith(*progress, db, path, true);
    }
    if (!r.ok)
        app_.Memo_Lines_Add(QStringLiteral("Копия базы не сделана: ") + r.error);
    app_.Memo_Lines_Add(stampedLine(restr(kBackupEnd)));
    if (frame)
        frame->showGlobe(false);
    if (!r.ok && whyNot)
        *whyNot = r.error;
    return r.ok;
}

namespace {

// The restore's line counts as the progress's text.
struct RestoreSteps final : RestoreProgress {
    JobProgress& progress;
    explicit RestoreSteps(JobProgress& p) : progress(p) {}
    bool checking(qint64 lines) override { return progress.text(QStringLiteral("Проверка файла: ") + QString::number(lines)); }
    bool loading(qint64 lines) override
    {
        return progress.text(restr(kRestoreRecord) + QString::number(lines) + restr(kRestoreDone));
    }
};

}  // namespace

void BaseBackup::restoreOnPage()
{
    const QString path = page_.openFileName(QString::fromUtf8(kOpenSqlTitle), QString::fromUtf8(kRestoreFilter));
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    // A file was chosen, so a restore that cannot start says why, as the
    // copy does.
    const QString name = app_.settings.dbName;
    if (!data_.isConnected()) {
        showBaseError(app_, QStringLiteral("База %1 не восстановлена: нет подключения к базе данных").arg(name));
        return;
    }
    // A connection of its own: the load locks the tables it fills, and the
    // program's timers keep using theirs meanwhile.
    ScopedConnection own(data_.localParams(), QStringLiteral("restore_base"));
    if (!own.isOpen()) {
        showBaseError(app_, QStringLiteral("База %1 не восстановлена: %2").arg(name, own.error()));
        return;
    }
    QSqlDatabase db = own.db();
    RestoreResult r;
    {
        showPanelNow(page_, true);
        const std::unique_ptr<JobProgress> progress = page_.progress(JobView::PageLabel);
        RestoreSteps steps(*progress);
        r = restoreDatabase(db, name, path, &steps);
    }
    showPanelNow(page_, false);
    if (!r.ok) {
        showBaseError(app_,
                      r.outcomeUnknown
                          ? QStringLiteral("Восстановление базы %1 из файла %2 не завершено: %3").arg(name, path, r.error)
                          : QStringLiteral("База %1 не восстановлена из файла %2: %3. Данные базы не изменены.")
                                .arg(name, path, r.error),
                      r.details);
        return;
    }
    forgetBaseKey(name);
    app_.Memo_Lines_Add(QStringLiteral("База %1 восстановлена из файла %2: %3 записей").arg(name, path).arg(r.statements));
    if (!r.kept.isEmpty())
        app_.Memo_Lines_Add(QStringLiteral("Таблицы, которых нет в копии, оставлены как были: ")
                            + r.kept.join(QStringLiteral(", ")));
    app_.balloon.OperationComplete(restr(kRestoredText) + name + restr(kRestoredFile) + path + QLatin1Char('"'));
    page_.restart(restr(kRestoredRestart));
}

}  // namespace corvane
