/*
 * Supplies the start-up sequence with its actions on the real program: counting copies, locking
 * the data root, opening and upgrading the database, asking for logins and setting up the window.
 * Most methods pass straight to Program, its data module or a form, and the order of the steps is
 * left to the caller. Forms are looked up when needed, and a missing one is skipped or answered as
 * a refusal. State that must outlast a step, such as the lock and the updater hand-over, is kept
 * in Program.
 */
#include "app/program_startup.h"

#include "analysis/windows/reports_panel.h"
#include "shell/daycount.h"

#include "data/early_server_start.h"
#include "app/program.h"
#include "app/updater_hand_over.h"
#include "data/data_module.h"
#include "data/objects.h"
#include "data/restructure.h"
#include "data/schema_upgrade.h"
#include "data/windows/tfmaddobject.h"
#include "data/windows/tfmsprobj.h"
#include "intake/windows/tfmservice.h"
#include "map/tile_sources.h"
#include "platform/instance_lock.h"
#include "shell/app.h"
#include "shell/busy_table.h"
#include "shell/language.h"
#include "shell/settings_store.h"
#include "shell/shutdown.h"
#include "shell/startup_clock.h"
#include "shell/windows/status_panels.h"
#include "shell/windows/tfmautorize.h"
#include "shell/windows/tfmoptions.h"
#include "shell/windows/tform1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <initializer_list>

namespace corvane {
namespace {

// Accepts null, so callers can pass a form's control without testing it first.
void setVisible(QWidget* w, bool visible)
{
    if (w)
        w->setVisible(visible);
}

void setEnabled(QWidget* w, bool enabled)
{
    if (w)
        w->setEnabled(enabled);
}

// Which controls the data source shows or enables.
void showDataSourceControls(App& app, DataSource source)
{
    using enum DataSource;
    if (auto* f = app.forms.Form1.data())
        f->showSourceControls(source);
    // The first group is enabled for Service5 alone, the second for RemoteMySql, Service and
    // Service5. With RemoteMySql, for example, edimei is enabled while edPass and edImeis are not.
    // The labels follow: Label8 reads ID for Service5 and IMEI otherwise, and Label4 has text only
    // for Service5.
    if (TfmAddObject* add = app.forms.fmAddObject.data()) {
        for (QWidget* w : std::initializer_list<QWidget*>{add->edPass, add->edImeis, add->Label11,
                                                          add->Label4, add->lbCount, add->edCount})
            setEnabled(w, source == Service5);
        for (QWidget* w : std::initializer_list<QWidget*>{add->Label8, add->edimei})
            setEnabled(w, source == RemoteMySql || source == Service || source == Service5);
        if (add->Label8)
            add->Label8->setText(source == Service5 ? QStringLiteral("ID:") : QStringLiteral("IMEI:"));
        if (add->Label4)
            add->Label4->setText(source == Service5 ? QStringLiteral("IMEI:") : QString());
    }
    if (TfmSprObj* directory = app.forms.fmSprObj.data())
        for (QWidget* w : std::initializer_list<QWidget*>{directory->btProg, directory->btSMS})
            setEnabled(w, source == Service5);
}

// Sets the main form's period to run from midnight today to the present time; at 14:30 that gives
// 00:00 to 14:30 on the same date.
void resetPickers(App& app)
{
    auto* f = app.forms.Form1.data();
    if (!f)
        return;
    const QDate today = QDate::currentDate();
    const TForm1::PeriodEdits period = f->periodEdits();
    period.beginDate->setDate(today);
    period.beginTime->setTime(QTime(0, 0));
    period.endDate->setDate(today);
    period.endTime->setTime(QTime::currentTime());
}

}  // namespace

ProgramStartup::ProgramStartup(App& app, Program& program) : app_(app), program_(program) {}

// A process put in place of this one answers first. Otherwise, if the copies were already counted
// at entry, the answer is 1 without another count.
int ProgramStartup::runningCopies()
{
    ProgramProcess* process = program_.options_.process;
    if (process)
        return process->runningCopies();
    return program_.options_.copiesCountedAtEntry ? 1 : countRunningCopies();
}

// A lock handed over by the early start replaces the program's own before tryLock, so the attempt
// is made on the object that start already used. Success also starts the updater hand-over, once
// per program: a repeated call finds handOver_ set and leaves it alone.
bool ProgramStartup::lockDataRoot(QString* why)
{
    // The lock the early server start took for this run.
    if (EarlyServerStart* early = program_.options_.earlyServer)
        if (std::unique_ptr<InstanceLock> lock = early->takeLock())
            program_.lock_ = std::move(lock);
    if (program_.lock_->tryLock()) {
        if (!program_.handOver_) {
            // The updater asks through the quit socket: the same orderly way
            // out as a termination signal, without the question.
            Program& program = program_;
            // The folder of the lock file, with a slash added, tells the hand-over where to work.
            // The callback captures the Program and not this object, so it does not depend on how
            // long ProgramStartup lives.
            program_.handOver_ = std::make_unique<UpdaterHandOver>(
                QFileInfo(program_.lock_->filePath()).absolutePath() + QLatin1Char('/'), [&program] {
                    // The shutdown is started only if none is running or finished, so a repeated
                    // request cannot run it twice; quit is called in either case.
                    if (!program.shutdown().isRunning() && !program.shutdown().hasRun())
                        program.shutdown().close_tarvisk(true, false);
                    QCoreApplication::quit();
                });
            // A hand-over that fails to start is only a warning: the data root is locked all the
            // same and the start goes on.
            QString error;
            if (!program_.handOver_->start(&error))
                qWarning("updater hand-over: %s", qPrintable(error));
        }
        return true;
    }
    // The reason is written only when the lock was refused, and why may be null.
    if (why)
        *why = program_.lock_->errorString();
    return false;
}

QTimeZone ProgramStartup::timeZone()
{
    return QTimeZone::systemTimeZone();
}

QDateTime ProgramStartup::now()
{
    return QDateTime::currentDateTime();
}

void ProgramStartup::processEvents()
{
    QCoreApplication::processEvents();
}

void ProgramStartup::disconnect_base()
{
    program_.data().disconnect_base();
}

void ProgramStartup::load_params()
{
    program_.store().load_params();
}

bool ProgramStartup::isConnected()
{
    return program_.data().isConnected();
}

// The hooks carry over what was learned earlier in the start: the grant made by the early server
// start, if there was one, and the schema already read. They have to be complete before the move,
// since the upgrade takes them over there.
void ProgramStartup::upgrade_base()
{
    App& app = app_;
    UpgradeHooks hooks = program_.upgradeHooks();
    if (EarlyServerStart* early = program_.options_.earlyServer)
        hooks.grantMade = early->takeGrantMade(&hooks.grantMadeWith);
    hooks.schemaRead = program_.takeSchemaRead();
    SchemaUpgrade upgrade(program_.data().runner(), app.settings, std::move(hooks),
                          [&app](const QString& line, bool append) { app.statusLog.Memo_Lines_Add(line, append); });
    upgrade.upgrade_base();
}

// The restructurer is a temporary that lives until its call returns, so its log callback is not
// needed afterwards.
void ProgramStartup::restructure_base()
{
    App& app = app_;
    Restructurer(program_.data().runner(), [&app](const QString& line, bool append) {
        app.statusLog.Memo_Lines_Add(line, append);
    }).restructure_base();
}

// There are three outcomes: true when the tables opened, an exception when one is held, and false
// for any other failure. A caller that handles only the return value would miss the held table.
bool ProgramStartup::openTables()
{
    QString busy;
    if (program_.data().connect_to_base(&busy))
        return true;
    if (!busy.isEmpty())
        throw BusyTableError(busy);  // held, not damaged: the start-up waits for it
    return false;
}

void ProgramStartup::repair_tables()
{
    program_.repairTables();
}

void ProgramStartup::acknowledgeAlarms(const QString& table, double stamp, const QString& login)
{
    program_.data().acknowledgeAlarms(table, stamp, login);
}

void ProgramStartup::refresh_all_objects()
{
    program_.refresh_all_objects();
}

// Copies the ids in the order of allObjects; no objects give an empty list.
QVector<qint32> ProgramStartup::objectIds()
{
    QVector<qint32> ids;
    for (const all_obj& o : program_.objects().allObjects)
        ids << o.obj.id_obj;
    return ids;
}

// The ids come from the objects held in memory, so these have to be loaded first; otherwise the
// refresh gets an empty or outdated list.
void ProgramStartup::refresh_bads()
{
    program_.data().refresh_bads(objectIds());
}

void ProgramStartup::offerNewDatabaseContents()
{
    program_.offerNewDatabaseContents();
}

void ProgramStartup::shutdown()
{
    program_.shutdown().close_tarvisk(false, false);
}

// The qualified call reaches the helper above for the main form's pickers; the bare name would
// call this method again.
void ProgramStartup::resetPickers()
{
    corvane::resetPickers(app_);
    // Every report period: today from 00:00 to now.
    if (ReportsPanel* reports = program_.reportPeriods_)
        reports->resetPeriods(Now());
}

void ProgramStartup::showMainWindow(bool visible)
{
    if (QWidget* main = app_.mainWindow())
        main->setVisible(visible);
}

void ProgramStartup::setTimeZoneText(const QString& text)
{
    if (Frame* f = app_.frame())
        f->setStatusText(StatusPanel::TimeZone, text);
}

void ProgramStartup::showDataSourceControls(DataSource source)
{
    corvane::showDataSourceControls(app_, source);
}

// The language is switched before refresh_sgs, so that the refresh works with the new one.
void ProgramStartup::setlanguage(int language)
{
    Language::instance().setlanguage(language);
    Language::instance().refresh_sgs();
}

// Without the dialog the default answer is returned. Otherwise repair and user are filled in even
// after a cancel, so the caller has to check accepted before acting on them.
LoginAnswer ProgramStartup::showLogin(int preselected)
{
    LoginAnswer answer;
    auto* dialog = app_.forms.fmAutorize.data();
    if (!dialog)
        return answer;
    dialog->selectUser(preselected);
    // The dialog object is kept between logins, so a password typed earlier is removed before it
    // is shown again.
    dialog->edPassword->clear();
    // The start-up benchmark's switch: the dialog is cancelled as soon as
    // it is up (see shell/startup_clock.h).
    QTimer::singleShot(0, dialog, [dialog] {
        // The zero timer fires once exec runs its event loop, when the dialog is already up. The
        // moment is recorded before a possible reject, so the benchmark has its time even when the
        // dialog closes at once.
        startup_clock::loginShown();
        if (startup_clock::exitAtLogin())
            dialog->reject();
    });
    answer.accepted = dialog->exec() == QDialog::Accepted;
    answer.repair = dialog->chRepair->isChecked();
    answer.user = dialog->selectedUser();
    return answer;
}

// login and password are both input and output and must not be null. They prefill the dialog and
// change only when it is accepted; a cancel or a missing dialog returns false and leaves them as
// they were.
bool ProgramStartup::serviceLogin(bool showDemo, bool showCab, QString* login, QString* password)
{
    App& app = app_;
    auto* dialog = app.forms.fmService.data();
    if (!dialog)
        return false;
    Program& program = program_;
    // The choice is saved as soon as it is made, so it holds even if the dialog is then cancelled.
    // The callback stays on the dialog after this call, which is why it captures the app and the
    // program and no local values.
    dialog->onNoPersonalAccount = [&app, &program] {
        app.settings.usePersonalAccount = false;
        program.store().save_params();
    };
    setVisible(dialog->btDemo, showDemo);
    setVisible(dialog->chCab, showCab);
    dialog->edLogin->setText(*login);
    dialog->edPassword->setText(*password);
    if (dialog->exec() != QDialog::Accepted)
        return false;
    *login = dialog->edLogin->text();
    *password = dialog->edPassword->text();
    // The accepted login is copied into the options dialog, so its fields do not go on showing the
    // previous one.
    if (auto* options = app.forms.fmOptions.data()) {
        options->edALogin->setText(*login);
        options->edAPassword->setText(*password);
    }
    return true;
}

}  // namespace corvane
