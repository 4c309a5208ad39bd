#include "app/program_bases.h"

#include "geo/settlement_script.h"

#include "app/program.h"
#include "data/connection.h"
#include "data/data_module.h"
#include "data/db_backup.h"
#include "data/db_create.h"
#include "data/db_restore.h"
#include "data/sql_table_file.h"
#include "data/table_optimize.h"
#include "data/windows/main_thread_progress.h"
#include "data/windows/sql_table_dialogs.h"
#include "geo/kvq_file.h"
#include "geo/kvq_import.h"
#include "geo/windows/tfmimportcards.h"
#include "platform/appdir.h"
#include "platform/key_store.h"
#include "shell/app.h"
#include "shell/cp1251.h"
#include "shell/daycount.h"
#include "shell/frame.h"
#include "shell/language.h"
#include "shell/options_apply.h"
#include "shell/settings.h"
#include "shell/settings_registry.h"
#include "shell/settings_store.h"
#include "shell/windows/tfmoptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace corvane {
namespace {

// Named texts of the database page.
constexpr int kBadNameTitle = 1120, kBadNameText = 1121;
constexpr int kReplaceTitle = 1122, kReplaceText = 1123;
constexpr int kTableText = 1124;
constexpr int kDemoTitle = 1125, kDemoText = 1126;
constexpr int kRecordText = 1127;
constexpr int kSettlementsTitle = 1128, kSettlementsText = 1129, kSettlementsCaption = 1130;
constexpr int kCreatedText = 1134;
constexpr int kRecreatedText = 1136;  // title 1135 "ВНИМАНИЕ!" as every restart's
constexpr int kBackupStart = 1137, kBackupDone = 1138, kBackupDoneFile = 1139, kBackupEnd = 1140;
constexpr int kRestoreRecord = 1141, kRestoreDone = 1142;
constexpr int kRestoredText = 1143, kRestoredFile = 1144;
constexpr int kRestoredRestart = 1146;  // title 1145 as above
constexpr int kOptimizeStart = 780, kOptimizeEnd = 782;
constexpr int kDropCurrentTitle = 1183, kDropCurrentText = 1184;
constexpr int kDropTitle = 1185, kDropText = 1186;
constexpr int kDroppedTitle = 1187, kDroppedText = 1188;

constexpr char kSettlementsFile[] = "sql/dirsettlements.sql";
constexpr char kCardsFolder[] = "cards";
constexpr char kRestoreFilter[] = "SQL - файлы (*.sql);;ZIP - файлы (*.zip)";

QString databaseKey(const QString& name)
{
    return QStringLiteral("SOFTWARE\\Corvane\\") + name;
}

QString stampedLine(const QString& text)
{
    return dec_date(Now()) + QLatin1Char(' ') + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))
           + QLatin1Char(' ') + text;
}

}  // namespace

ProgramBases::ProgramBases(App& app, Program& program) : app_(app), program_(program) {}

TfmOptions* ProgramBases::options() const
{
    return app_.forms.fmOptions.data();
}

void ProgramBases::showPanel(bool shown)
{
    if (TfmOptions* o = options()) {
        if (o->panel)
            o->panel->setVisible(shown);
        // The page's buttons cannot start another job while one runs.
        for (QPushButton* b : {o->btCreateBase, o->btCopyBase, o->btRestoreBase, o->TeButton4})
            if (b)
                b->setEnabled(!shown);
    }
    QCoreApplication::processEvents();
}

void ProgramBases::setPanelText(const QString& text)
{
    if (TfmOptions* o = options(); o && o->lb)
        o->lb->setText(text);
    QCoreApplication::processEvents();
}

void ProgramBases::error(const QString& text, const QStringList& details)
{
    app_.Memo_Lines_Add(text);
    for (const QString& line : details)
        app_.Memo_Lines_Add(line);
    QStringList shown = details.mid(0, 3);
    shown.prepend(text);
    app_.balloon.ask(QString::fromUtf8(kTitleErrorLower), shown.join(QLatin1Char('\n')), BalloonKind::Error,
                     BalloonButtons::Ok);
}

// ---- creation ----

void ProgramBases::btCreateBaseClick()
{
    TfmOptions* o = options();
    if (!o)
        return;
    const QString name = o->cbBase_name->currentText().trimmed();
    if (!isValidDatabaseName(name)) {
        app_.balloon.ask(restr(kBadNameTitle), restr(kBadNameText), BalloonKind::Error, BalloonButtons::Ok);
        return;
    }
    const bool current = name == app_.settings.dbName;
    if (!createBase(program_.data().localParams(), name, o->bases().contains(name)))
        return;
    if (current) {
        if (OptionsApply* applier = o->applier())
            applier->restart(restr(kRecreatedText));
        return;
    }
    o->btAppGoogleClick();
}

namespace {

// The map files of "cards/" offered for a new database: the ticked ones go
// into it with the default import modes and no success message.
void importCardFiles(App& app, ConnectionParams params, const QString& name, const QFileInfoList& maps)
{
    auto* w = app.forms.fmImportCards.data();
    if (!w)
        return;
    w->setFiles(maps);
    if (w->exec() != QDialog::Accepted)
        return;
    const QStringList files = w->tickedFiles();
    if (files.isEmpty())
        return;
    params.database = name;
    ScopedConnection connection(params, QStringLiteral("cards_import"));
    const auto warn = [&app](const QString& text) {
        app.balloon.ask(QString::fromUtf8(kTitleAttention), text, BalloonKind::Warning, BalloonButtons::Ok);
    };
    if (!connection.isOpen()) {
        warn(QStringLiteral("Карты в базу %1 не загружены: %2").arg(name, connection.error()));
        return;
    }
    for (const QString& file : files) {
        KvqMap map;
        QString why;
        if (!readKvqFile(file, map, &why)) {
            warn(QStringLiteral("Файл карт %1 не прочитан: %2").arg(file, why));
            continue;
        }
        const ImportReport r = importKvq(connection.db(), map, ImportModes{});
        if (!r.ok)
            warn(QStringLiteral("Импорт карт из %1 прерван: %2. Записано групп: %3, примитивов: %4, вершин: %5.")
                     .arg(file, r.error)
                     .arg(r.groups)
                     .arg(r.primitives)
                     .arg(r.vertices));
        else
            app.Memo_Lines_Add(QStringLiteral("Карты из %1 загружены в базу %2").arg(QFileInfo(file).fileName(), name));
    }
}

}  // namespace

bool ProgramBases::offerStartContents(ConnectionParams params, const QString& name, bool settingsRowsIn)
{
    params.database.clear();
    ScopedConnection connection(params, QStringLiteral("new_base_contents"));
    if (!connection.isOpen()) {
        error(QStringLiteral("База данных %1 не заполнена: %2").arg(name, connection.error()));
        return false;
    }
    QSqlDatabase server = connection.db();
    const auto shownStep = [this](int textId) {
        return [this, textId](int done) {
            setPanelText(restr(textId) + QString::number(done));
            return !app_.session.closing;
        };
    };

    const int demo = app_.balloon.ask(restr(kDemoTitle), restr(kDemoText), BalloonKind::Confirmation,
                                      BalloonButtons::YesNo);
    QStringList lines;
    QFile startFile(program_.store().startDataPath());
    if (startFile.open(QIODevice::ReadOnly)) {
        for (const QByteArray& raw : startFile.readAll().split('\n')) {
            const QString line = fromCp1251(raw).trimmed();
            if (!line.isEmpty())
                lines << line;
        }
    } else {
        // The file the first run writes is gone: the built-in settings rows.
        lines = settingsStartDataLines(Settings{});
    }
    if (settingsRowsIn) {
        // The settings rows are in already: only the demonstration lines,
        // and a failing one leaves the database in use as it is.
        lines.removeIf([](const QString& line) { return startDataLineWanted(line, false); });
        if (!MessageBalloon::notRefused(demo))
            lines.clear();
    }
    if (!lines.isEmpty()) {
        showPanel(true);
        const CreateStep start = loadStartData(server, name, lines, MessageBalloon::notRefused(demo),
                                               shownStep(kRecordText),
                                               settingsRowsIn ? StartDataFailure::Keep : StartDataFailure::Drop);
        showPanel(false);
        if (!start.ok) {
            error(settingsRowsIn
                      ? QStringLiteral("Демонстрационные данные в базу %1 не загружены: %2").arg(name, start.error)
                      : QStringLiteral("База данных %1 не создана: %2").arg(name, start.error));
            return false;
        }
    }

    // A directory file of the data root wins; else the one that ships.
    QString settlements = QDir(appDir()).filePath(QString::fromLatin1(kSettlementsFile));
    if (!QFileInfo(settlements).isFile())
        settlements = shippedSettlementsScript();
    if (QFileInfo(settlements).isFile()
        && MessageBalloon::notRefused(app_.balloon.ask(restr(kSettlementsTitle), restr(kSettlementsText),
                                                        BalloonKind::Confirmation, BalloonButtons::YesNo))) {
        showPanel(true);
        TfmOptions* o = options();
        ImportTable(app_, server, restr(kSettlementsCaption), o ? o->lb : nullptr, name, settlements);
        showPanel(false);
    }
    const QDir cards(QDir(appDir()).filePath(QString::fromLatin1(kCardsFolder)));
    const QFileInfoList maps = cards.entryInfoList({QStringLiteral("*.kvq")}, QDir::Files, QDir::Name);
    if (!maps.isEmpty())
        importCardFiles(app_, params, name, maps);

    return true;
}

bool ProgramBases::createBase(ConnectionParams params, const QString& name, bool listed)
{
    if (!isValidDatabaseName(name)) {
        app_.balloon.ask(restr(kBadNameTitle), restr(kBadNameText), BalloonKind::Error, BalloonButtons::Ok);
        return false;
    }
    if (isSystemSchema(name)) {
        error(QStringLiteral("Имя %1 занято служебной базой сервера: такая база не создаётся").arg(name));
        return false;
    }
    params.database.clear();
    ScopedConnection connection(params, QStringLiteral("create_base"));
    if (!connection.isOpen()) {
        error(QStringLiteral("База данных %1 не создана: %2").arg(name, connection.error()));
        return false;
    }
    QSqlDatabase server = connection.db();
    bool exists = false;
    QString why;
    if (!databaseExists(server, name, &exists, &why)) {
        error(QStringLiteral("База данных %1 не создана: %2").arg(name, why));
        return false;
    }
    if (exists && !listed) {
        error(QStringLiteral("На сервере уже есть база %1, и это не база программы: она не будет пересоздана").arg(name));
        return false;
    }
    if (listed) {
        const int answer = app_.balloon.ask(restr(kReplaceTitle), restr(kReplaceText), BalloonKind::Confirmation,
                                            BalloonButtons::YesNo);
        if (!MessageBalloon::confirmed(answer))
            return false;
        KeyStore keys;
        RegDelKey(keys, QString::fromLatin1(kLocalMachineHive), databaseKey(name));
        // The working database goes: nothing may poll it any more (the
        // program restarts when it is made again).
        if (name == app_.settings.dbName)
            if (TfmOptions* o = options(); o && o->applier() && o->applier()->parts.shell)
                o->applier()->parts.shell->timers_off();
    }

    app_.Memo_Lines_Add(QStringLiteral("Создание базы данных %1").arg(name));
    showPanel(true);
    const auto shownStep = [this](int textId) {
        return [this, textId](int done) {
            setPanelText(restr(textId) + QString::number(done));
            return !app_.session.closing;
        };
    };
    const CreateStep schema = createDatabaseWithSchema(server, name, listed, shownStep(kTableText));
    showPanel(false);
    if (!schema.ok) {
        error(QStringLiteral("База данных %1 не создана: %2").arg(name, schema.error));
        return false;
    }

    if (!offerStartContents(params, name, false))
        return false;

    if (TfmOptions* o = options()) {
        const QString text = o->cbBase_name->currentText();
        if (program_.data().isConnected())
            o->setBases(program_.data().FillBases());
        o->cbBase_name->setCurrentText(text);
    }
    app_.Memo_Lines_Add(QStringLiteral("База данных %1 создана").arg(name));
    app_.balloon.OperationComplete(restr(kCreatedText) + name + QLatin1Char('"'));
    return true;
}

// ---- copy ----

void ProgramBases::btCopyBaseClick()
{
    TfmOptions* o = options();
    QString path = testSaveFile;
    if (path.isEmpty())
        path = QFileDialog::getSaveFileName(o, QString::fromUtf8(kSaveSqlTitle), QString(),
                                            QString::fromUtf8(kSqlFilter));
    if (path.isEmpty())
        return;
    path = withSqlExtension(path);
    const bool zip = o && o->chArch && o->chArch->isChecked();
    QSqlDatabase db = program_.data().db();
    if (!db.isOpen()) {
        error(QStringLiteral("Копия базы не сделана: нет подключения к базе данных"));
        return;
    }
    BackupResult r;
    {
        showPanel(true);
        MainThreadProgress progress(app_, 0, o ? o->pbar1 : nullptr, o ? o->lab2 : nullptr);
        BackupProgress steps;
        steps.rows = [&progress](qint64 done, qint64 total) {
            progress.setTotal(total);
            return progress.step(done);
        };
        steps.zip = [&progress](int percent) { return progress.percent(percent); };
        r = backupDatabase(db, path, zip, steps);
    }
    showPanel(false);
    if (!r.ok) {
        QStringList details;
        if (!r.file.isEmpty())
            details << QStringLiteral("Копия осталась в файле %1").arg(r.file);
        error(QStringLiteral("Копия базы %1 не сделана: %2").arg(app_.settings.dbName, r.error), details);
        return;
    }
    app_.Memo_Lines_Add(QStringLiteral("Копия базы %1: %2 записей в файле %3").arg(app_.settings.dbName).arg(r.rows).arg(r.file));
    app_.balloon.OperationComplete(restr(kBackupDone) + app_.settings.dbName + restr(kBackupDoneFile) + r.file
                                   + QLatin1Char('"'));
}

bool ProgramBases::plannedBackup(QString* whyNot)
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
    QSqlDatabase db = program_.data().db();
    if (!db.isOpen()) {
        r.error = QStringLiteral("нет подключения к базе данных");
    } else {
        MainThreadProgress progress(app_, 0);
        BackupProgress steps;
        steps.rows = [&progress](qint64 done, qint64 total) {
            progress.setTotal(total);
            return progress.step(done);
        };
        steps.zip = [&progress](int percent) { return progress.percent(percent); };
        r = backupDatabase(db, path, true, steps);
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

// ---- optimisation ----

bool ProgramBases::optimize(QString* whyNot)
{
    if (!program_.data().isConnected())
        return true;
    Frame* frame = app_.frame();
    if (frame) {
        frame->disable_controls(true);
        frame->showGlobe(true);
    }
    QCoreApplication::processEvents();
    app_.Memo_Lines_Add(stampedLine(restr(kOptimizeStart)));
    QSqlDatabase db = program_.data().db();
    // The lines go to the status log; between tables the window stays
    // alive and a closing program stops the run.
    struct Watch final : OptimizeWatch {
        App& app;
        explicit Watch(App& a) : app(a) {}
        void tableLine(const QString& line) override { app.Memo_Lines_Add(line); }
        bool goOn() override
        {
            QCoreApplication::processEvents();
            return !app.session.closing;
        }
    } watch(app_);
    const OptimizeResult r = optimizeProgramTables(db, app_.settings.dbName, &watch);
    // A lost link leaves it open whether the table was compacted; its rows
    // are unchanged either way.
    const QString unknown =
        r.outcomeUnknown
            ? QStringLiteral("связь с сервером потеряна во время оптимизации таблицы %1, оптимизирована ли она, "
                             "неизвестно; данные таблицы не изменены (%2)")
                  .arg(r.failedTable, r.error)
            : QString();
    if (!r.ok)
        app_.Memo_Lines_Add(r.outcomeUnknown ? QStringLiteral("Оптимизация прервана: ") + unknown
                            : r.failedTable.isEmpty()
                                ? QStringLiteral("Оптимизация не выполнена: %1").arg(r.error)
                                : QStringLiteral("Оптимизация остановлена на таблице %1: %2").arg(r.failedTable, r.error));
    app_.Memo_Lines_Add(stampedLine(restr(kOptimizeEnd)));
    if (frame) {
        frame->showGlobe(false);
        frame->disable_controls(false);
    }
    if (!r.ok && whyNot)
        *whyNot = r.outcomeUnknown         ? unknown
                  : r.failedTable.isEmpty() ? r.error
                                            : r.failedTable + QStringLiteral(": ") + r.error;
    return r.ok;
}

// ---- restore ----

void ProgramBases::btRestoreBaseClick()
{
    TfmOptions* o = options();
    QString path = testOpenFile;
    if (path.isEmpty())
        path = QFileDialog::getOpenFileName(o, QString::fromUtf8(kOpenSqlTitle), QString(),
                                            QString::fromUtf8(kRestoreFilter));
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    if (!program_.data().isConnected())
        return;
    // A connection of its own: the load locks the tables it fills, and the
    // program's timers keep using theirs meanwhile.
    ScopedConnection own(program_.data().localParams(), QStringLiteral("restore_base"));
    if (!own.isOpen()) {
        error(QStringLiteral("База %1 не восстановлена: %2").arg(app_.settings.dbName, own.error()));
        return;
    }
    QSqlDatabase db = own.db();
    const QString name = app_.settings.dbName;
    RestoreResult r;
    {
        showPanel(true);
        MainThreadProgress progress(app_, 0, nullptr, o ? o->lab2 : nullptr);
        struct Steps final : RestoreProgress {
            MainThreadProgress& progress;
            explicit Steps(MainThreadProgress& p) : progress(p) {}
            bool checking(qint64 lines) override
            {
                return progress.text(QStringLiteral("Проверка файла: ") + QString::number(lines));
            }
            bool loading(qint64 lines) override
            {
                return progress.text(restr(kRestoreRecord) + QString::number(lines) + restr(kRestoreDone));
            }
        } steps(progress);
        r = restoreDatabase(db, name, path, &steps);
    }
    showPanel(false);
    if (!r.ok) {
        error(r.outcomeUnknown
                  ? QStringLiteral("Восстановление базы %1 из файла %2 не завершено: %3").arg(name, path, r.error)
                  : QStringLiteral("База %1 не восстановлена из файла %2: %3. Данные базы не изменены.")
                        .arg(name, path, r.error),
              r.details);
        return;
    }
    KeyStore keys;
    RegDelKey(keys, QString::fromLatin1(kLocalMachineHive), databaseKey(name));
    app_.Memo_Lines_Add(QStringLiteral("База %1 восстановлена из файла %2: %3 записей").arg(name, path).arg(r.statements));
    app_.balloon.OperationComplete(restr(kRestoredText) + name + restr(kRestoredFile) + path + QLatin1Char('"'));
    if (o && o->applier())
        o->applier()->restart(restr(kRestoredRestart));
}

// ---- drop ----

void ProgramBases::TeButton4Click()
{
    TfmOptions* o = options();
    if (!o)
        return;
    const QString name = o->cbBase_name->currentText().trimmed();
    if (name == app_.settings.dbName) {
        app_.balloon.ask(restr(kDropCurrentTitle), restr(kDropCurrentText), BalloonKind::Error, BalloonButtons::Ok);
        return;
    }
    if (!o->bases().contains(name)) {
        error(QStringLiteral("База %1 не из списка баз программы: удалять её программа не станет").arg(name));
        return;
    }
    const int answer = app_.balloon.ask(restr(kDropTitle), restr(kDropText) + name + QStringLiteral("\"?!"),
                                        BalloonKind::Confirmation, BalloonButtons::YesNo);
    if (!MessageBalloon::confirmed(answer))
        return;
    ConnectionParams params = program_.data().localParams();
    params.database.clear();
    ScopedConnection connection(params, QStringLiteral("drop_base"));
    QString why = connection.error();
    QSqlDatabase server = connection.db();
    if (!connection.isOpen() || !dropDatabase(server, name, &why)) {
        error(QStringLiteral("База %1 не удалена: %2").arg(name, why));
        return;
    }
    KeyStore keys;
    RegDelKey(keys, QString::fromLatin1(kLocalMachineHive), databaseKey(name));
    app_.Memo_Lines_Add(QStringLiteral("База %1 удалена").arg(name));
    app_.balloon.ask(restr(kDroppedTitle), restr(kDroppedText) + name + QLatin1Char('"'), BalloonKind::Warning,
                     BalloonButtons::Ok);
    QStringList left = o->bases();
    left.removeAll(name);
    o->setBases(left);
    o->cbBase_name->setCurrentIndex(-1);
    o->cbBase_name->setCurrentText(QString());
}

}  // namespace corvane
