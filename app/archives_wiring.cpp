#include "app/archives_wiring.h"

#include "app/mileage_query.h"
#include "app/program.h"
#include "data/archive_restore.h"
#include "data/data_module.h"
#include "data/objects.h"
#include "data/old_data_archive.h"
#include "data/restructure.h"
#include "data/windows/main_thread_progress.h"
#include "data/windows/tfmviewtext.h"
#include "monitor/archive_line_text.h"
#include "platform/appdir.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/frame.h"
#include "shell/language.h"
#include "shell/startup_sequence.h"
#include "shell/windows/tfmoptions.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <algorithm>

namespace corvane {
namespace {

constexpr int kAskCheck = 484, kAskTitle = 485, kAskText = 1538;
constexpr int kCleanupDone = 492;
constexpr int kBytes = 493, kKb = 494, kMb = 495;
constexpr int kNothingTitle = 1189, kNothingText = 1190;
constexpr int kFileText = 1191, kRecordText = 1192, kRecordDone = 1193;
constexpr int kRestoredText = 1194, kRestoredFiles = 1195;

struct ArchiveFile {
    QString name;
    double created = 0;  // day count
    qint32 size = 0;
};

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

// The archive list's rows, sorted by `column` (0 name, case-sensitive; 1
// creation time; 2 size), smallest first; equal keys keep the folder's order.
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

}  // namespace

ProgramArchives::ProgramArchives(App& app, Program& program, PlannerWiring* planner,
                                 const IntakeObjects* intakeObjects)
    : app_(app), program_(program), planner_(planner), intakeObjects_(intakeObjects)
{
    if (planner_)
        planner_->cleanup = this;
    program_.startup().parts().archives = this;
    if (TfmOptions* o = options())
        o->setArchiveTools(this);
}

ProgramArchives::~ProgramArchives()
{
    if (planner_ && planner_->cleanup == this)
        planner_->cleanup = nullptr;
    if (program_.startup().parts().archives == this)
        program_.startup().parts().archives = nullptr;
    if (TfmOptions* o = options(); o && o->archiveTools() == this)
        o->setArchiveTools(nullptr);
}

TfmOptions* ProgramArchives::options() const
{
    return app_.forms.fmOptions.data();
}

QString ProgramArchives::archiveFolder() const
{
    return QDir(appDir()).filePath(QStringLiteral("archives/") + app_.settings.dbName) + QLatin1Char('/');
}

void ProgramArchives::failed(const QString& text, const QStringList& details)
{
    app_.Memo_Lines_Add(text);
    app_.errors_Lines_Add(text);
    for (const QString& line : details) {
        app_.Memo_Lines_Add(line);
        app_.errors_Lines_Add(line);
    }
}

qint32 ProgramArchives::refresh_archives()
{
    lastErrors_.clear();
    if (running_)
        return 0;
    TfmOptions* o = options();
    if (o && o->lbOld)
        o->lbOld->clear();
    const Settings& st = app_.settings;
    if (!st.archiveOldData)
        return 0;
    const QString folder = archiveFolder();
    QDir().mkpath(folder);
    if (!QFileInfo(folder).isDir())
        return 0;
    if (!program_.data().isConnected())
        return 0;
    OldDataPlan plan;
    plan.perObject = st.source() == DataSource::Service5;
    for (const all_obj& o : program_.objects().allObjects)
        plan.objects << o.obj.id_obj;
    plan.cutoff = oldDataCutoff(Now(), app_.session.tzOffset, st.oldDataDays);
    bool archive = true;
    if (!st.cleanupTaskOn) {
        // Asked only when there is something to remove: not on a new
        // database, nor at every options Apply of a clean one.
        QSqlDatabase db = program_.data().db();
        QString why;
        const bool old = hasOldData(db, plan, &why);
        if (!why.isEmpty())
            app_.Memo_Lines_Add(QStringLiteral("Поиск устаревших записей: ") + why);
        if (!old)
            return 0;
        const int answer = app_.balloon.askWithCheckBox(restr(kAskTitle), restr(kAskText), BalloonKind::Confirmation,
                                                       BalloonButtons::YesNo, restr(kAskCheck), &archive, true);
        if (!MessageBalloon::confirmed(answer))
            return 0;
    }

    running_ = true;
    plan.writeArchives = archive;
    plan.folder = folder;
    plan.moment = QDateTime::currentDateTime();
    plan.tzOffset = app_.session.tzOffset;
    plan.seasonalTime = st.seasonalTime;
    Frame* frame = app_.frame();
    if (frame)
        frame->showGlobe(true);
    OldDataResult result;
    {
        MainThreadProgress progress(app_, 0);
        OldDataProgress steps;
        qint64 shown = 0;
        steps.rows = [&](qint64 done, qint64 total, int pass, int passes) {
            if (done - shown < 1000 && done < total)
                return;
            shown = done;
            progress.setTotal(total);
            progress.step(done);
            QString text = QString::number(done) + QLatin1Char('/') + QString::number(total);
            if (plan.perObject)
                text += QStringLiteral(" (%1/%2)").arg(pass).arg(passes);
            progress.text(text);
        };
        steps.zip = [&](int percent) { progress.percent(percent); };
        steps.log = [this](const QString& line, bool append) { app_.Memo_Lines_Add(line, append); };
        QSqlDatabase db = program_.data().db();
        ProgramScratchDistance distance(app_, program_.objects());
        OldDataArchiver archiver(db, &distance, &program_.objects(), &program_.data().runner());
        result = archiver.run(plan, steps);
    }
    if (frame)
        frame->showGlobe(false);
    running_ = false;
    if (!result.ok()) {
        lastErrors_ = result.errors;
        failed(result.outcomeUnknown
                   ? QStringLiteral("Чистка базы от устаревших записей прервана: связь с сервером потеряна")
                   : QStringLiteral("Чистка базы от устаревших записей не завершена: старые записи этих таблиц не удалены"),
               result.errors);
    } else if (!st.cleanupTaskOn) {
        app_.balloon.OperationComplete(restr(kCleanupDone));
    }
    refresh_olds();
    app_.seams.map.refresh_screen();
    return qint32(qMin<qint64>(result.moved, 0x7fffffff));
}

bool ProgramArchives::runCleanup(QString* error)
{
    refresh_archives();
    if (lastErrors_.isEmpty())
        return true;
    if (error)
        *error = lastErrors_.join(QStringLiteral("; "));
    return false;
}

void ProgramArchives::refresh_olds()
{
    TfmOptions* o = options();
    if (!o || !o->lbOld)
        return;
    QTreeWidget* list = o->lbOld;
    list->clear();
    const QString folder = archiveFolder();
    if (!QFileInfo(folder).isDir())
        return;
    const QVector<QStringList> rows = archiveListRows(folder, o->oldSortColumn);
    for (int i = 0; i < rows.size(); ++i) {
        auto* item = new QTreeWidgetItem(list, rows[i]);
        item->setCheckState(0, Qt::Unchecked);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        const QColor colour = i % 2 == 1 ? QColor(196, 227, 253) : QColor(Qt::white);
        for (int c = 0; c < 3; ++c)
            item->setBackground(c, colour);
    }
}

void ProgramArchives::btArchOldClick()
{
    if (refresh_archives() == 0 && lastErrors_.isEmpty())
        app_.balloon.ask(restr(kNothingTitle), restr(kNothingText), BalloonKind::Information, BalloonButtons::Ok);
}

void ProgramArchives::btDeleteOldClick()
{
    TfmOptions* o = options();
    if (!o || !o->lbOld)
        return;
    const QString folder = archiveFolder();
    if (QFileInfo(folder).isDir()) {
        for (int i = 0; i < o->lbOld->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = o->lbOld->topLevelItem(i);
            if (item->checkState(0) != Qt::Checked)
                continue;
            const QString path = folder + item->text(0);
            if (!QFile::remove(path) && QFileInfo::exists(path))
                failed(QStringLiteral("Архив %1 не удалён").arg(path), {});
        }
    }
    refresh_olds();
}

void ProgramArchives::btRestoreOldClick()
{
    TfmOptions* o = options();
    if (!o || !o->lbOld || running_)
        return;
    QList<QTreeWidgetItem*> ticked;
    for (int i = 0; i < o->lbOld->topLevelItemCount(); ++i)
        if (o->lbOld->topLevelItem(i)->checkState(0) == Qt::Checked)
            ticked << o->lbOld->topLevelItem(i);
    const int m = int(ticked.size());
    if (m == 0 || !program_.data().isConnected())
        return;
    running_ = true;
    if (o->panel)
        o->panel->setVisible(true);
    const QString folder = archiveFolder();
    const bool perObject = app_.settings.source() == DataSource::Service5;
    bool shared = false;
    qint64 stored = 0;
    qint64 present = 0;
    QStringList problems;
    {
        MainThreadProgress progress(app_, 0, nullptr, o->lab2);
        QSqlDatabase db = program_.data().db();
        for (int k = 1; k <= m; ++k) {
            QTreeWidgetItem* item = ticked[k - 1];
            if (o->lb)
                o->lb->setText(restr(kFileText) + QString::number(k) + QLatin1Char('/') + QString::number(m));
            o->lbOld->setCurrentItem(item);
            o->lbOld->scrollToItem(item);
            QCoreApplication::processEvents();
            const QString path = folder + item->text(0);
            if (!QFileInfo(path).isFile())
                continue;
            const ArchiveRestoreResult r = restoreArchive(db, path, [&](qint64 lines) {
                return progress.text(restr(kRecordText) + QString::number(lines) + restr(kRecordDone));
            });
            stored += r.stored;
            present += r.present;
            if (!r.ok)
                problems << QStringLiteral("%1: %2").arg(item->text(0), r.error);
            else if (r.failed > 0)
                problems << QStringLiteral("%1: не записано строк: %2 из %3").arg(item->text(0)).arg(r.failed).arg(r.lines);
            if (r.ok && r.sharedTable)
                shared = true;
            if (app_.session.closing)
                break;
        }
    }
    if (perObject && shared) {
        Restructurer(program_.data().runner(), [this](const QString& line, bool append) {
            app_.Memo_Lines_Add(line, append);
        }).restructure_base();
    }
    if (Frame* frame = app_.frame())
        frame->setStatusText(StatusPanel::Activity, QString());
    if (o->panel)
        o->panel->setVisible(false);
    running_ = false;
    app_.Memo_Lines_Add(QStringLiteral("Из архивов восстановлено записей: %1").arg(stored)
                        + (present > 0 ? QStringLiteral(" (уже были в базе и не записаны повторно: %1)").arg(present)
                                       : QString()));
    if (!problems.isEmpty()) {
        failed(QStringLiteral("Восстановление данных из архивов: ошибки в %1 из %2 файлов").arg(problems.size()).arg(m),
               problems);
        app_.balloon.ask(QString::fromUtf8(kTitleErrorLower),
                         QStringLiteral("Восстановление данных из архивов завершено с ошибками:\n")
                             + problems.mid(0, 3).join(QLatin1Char('\n')),
                         BalloonKind::Error, BalloonButtons::Ok);
        return;
    }
    app_.balloon.OperationComplete(restr(kRestoredText) + QString::number(m) + restr(kRestoredFiles));
}

void ProgramArchives::btViewClick()
{
    TfmOptions* o = options();
    if (!o || !o->lbOld || !o->lbOld->currentItem())
        return;
    const QString path = archiveFolder() + o->lbOld->currentItem()->text(0);
    if (!QFileInfo(path).isFile())
        return;
    auto* viewer = app_.forms.fmViewText.data();
    if (!viewer)
        return;
    viewer->clearTexts();
    const bool asSql = o->chSQL && o->chSQL->isChecked();
    QString why;
    QStringList lines;
    bool read = false;
    if (asSql) {
        read = forEachArchiveLine(path, [&](const QString& line) {
            lines << line;
            return true;
        }, &why);
        viewer->showSql(lines.join(QLatin1Char('\n')));
    } else {
        ArchiveTextContext ctx;
        ctx.tzOffset = app_.session.tzOffset;
        ctx.seasonalTime = app_.settings.seasonalTime;
        ctx.speedInKmh = app_.settings.speedInKmh;
        ctx.infoOnlineStatus = app_.settings.infoOnlineStatus;
        ctx.coordFormat = app_.settings.coordFormat;
        ctx.objects = intakeObjects_;
        Session& s = app_.session;
        s.processingShown = true;
        qint64 count = 0;
        read = forEachArchiveLine(path, [&](const QString& line) {
            lines << decode_sql(line, ctx);
            if (++count % 100 == 0) {
                s.processingCaption = QString::number(count);
                QCoreApplication::processEvents();
            }
            return !s.closing;
        }, &why);
        s.processingShown = false;
        s.processingCaption.clear();
        viewer->showDecoded(lines.join(QLatin1Char('\n')));
    }
    if (!read)
        failed(QStringLiteral("Архив %1 прочитан не полностью").arg(path), {why});
    viewer->exec();
    viewer->clearTexts();
}

}  // namespace corvane
