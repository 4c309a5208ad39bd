/*
 * Connects the database jobs of the data layer to the options dialog. A click on the page goes to
 * one of the job members, and that job calls back through the page and import interfaces, which
 * this class implements itself, to read the base name, show progress, ask for files or load maps.
 * The dialog is looked up again on each callback, so when it is absent queries give empty or false
 * answers and updates do nothing.
 */
#include "app/program_bases.h"

#include "app/program.h"
#include "data/data_module.h"
#include "data/windows/main_thread_progress.h"
#include "data/windows/sql_table_dialogs.h"
#include "geo/kvq_file.h"
#include "geo/kvq_import.h"
#include "geo/settlement_script.h"
#include "geo/windows/tfmimportcards.h"
#include "shell/app.h"
#include "shell/options_apply.h"
#include "shell/windows/tfmoptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace corvane {

// The jobs receive this object as their page, and creation also as its source of imports. The base
// classes are built before the members, so these references are valid here, while the dialog
// itself is first looked up when a job calls back.
ProgramBases::ProgramBases(App& app, Program& program)
    : app_(app),
      creation_(app, program.data(), program.store(), *this, *this),
      backup_(app, program.data(), *this),
      drop_(app, program.data(), *this),
      optimization_(app, program.data())
{
}

// Null while there is no options dialog, so callers test the result before using it.
TfmOptions* ProgramBases::options() const
{
    return app_.forms.fmOptions.data();
}

void ProgramBases::btCreateBaseClick()
{
    if (options())
        creation_.createOnPage();
}

void ProgramBases::btCopyBaseClick()
{
    backup_.copyOnPage();
}

void ProgramBases::btRestoreBaseClick()
{
    backup_.restoreOnPage();
}

void ProgramBases::TeButton4Click()
{
    if (options())
        drop_.dropOnPage();
}

// ---- the page ----

bool ProgramBases::exists() const
{
    return options() != nullptr;
}

QString ProgramBases::baseName() const
{
    TfmOptions* o = options();
    return o ? o->cbBase_name->currentText() : QString();
}

QStringList ProgramBases::listedBases() const
{
    TfmOptions* o = options();
    return o ? o->bases() : QStringList();
}

// The entry is read before the refill and put back after it, so a new list does not replace the
// name the user was working with.
void ProgramBases::setListedBases(const QStringList& bases)
{
    if (TfmOptions* o = options()) {
        const QString text = o->cbBase_name->currentText();
        o->setBases(bases);
        o->cbBase_name->setCurrentText(text);
    }
}

// Dropping the index deselects the listed base; emptying the text also removes a name typed by
// hand.
void ProgramBases::clearBaseName()
{
    if (TfmOptions* o = options()) {
        o->cbBase_name->setCurrentIndex(-1);
        o->cbBase_name->setCurrentText(QString());
    }
}

bool ProgramBases::zipWanted() const
{
    TfmOptions* o = options();
    return o && o->chArch && o->chArch->isChecked();
}

// Showing the panel disables the four buttons and hiding it enables them again, so a job has to
// pair each true with a false, on its failure paths too.
void ProgramBases::showPanel(bool shown)
{
    if (TfmOptions* o = options()) {
        if (o->panel)
            o->panel->setVisible(shown);
        // A step count left from the last job would stay in the language it
        // was written in; the panel starts each job blank.
        if (!shown && o->lb)
            o->lb->clear();
        // The page's buttons cannot start another job while one runs.
        for (QPushButton* b : {o->btCreateBase, o->btCopyBase, o->btRestoreBase, o->TeButton4})
            if (b)
                b->setEnabled(!shown);
    }
}

void ProgramBases::setPanelText(const QString& text)
{
    if (TfmOptions* o = options(); o && o->lb)
        o->lb->setText(text);
}

// PageBarLabel gets both the bar and the label, StatusBar gets neither, and another view gets the
// label alone. Without the dialog both pointers are null.
std::unique_ptr<JobProgress> ProgramBases::progress(JobView view)
{
    TfmOptions* o = options();
    QProgressBar* bar = o && view == JobView::PageBarLabel ? o->pbar1 : nullptr;
    QLabel* label = o && view != JobView::StatusBar ? o->lab2 : nullptr;
    return std::make_unique<MainThreadProgress>(app_, 0, bar, label);
}

// A preset test answer skips the dialog. A cancelled dialog gives an empty string, which the
// caller has to take as no choice.
QString ProgramBases::saveFileName(const QString& title, const QString& filter)
{
    if (!testSaveFile.isEmpty())
        return testSaveFile;
    return QFileDialog::getSaveFileName(options(), title, QString(), filter);
}

QString ProgramBases::openFileName(const QString& title, const QString& filter)
{
    if (!testOpenFile.isEmpty())
        return testOpenFile;
    return QFileDialog::getOpenFileName(options(), title, QString(), filter);
}

void ProgramBases::apply()
{
    if (TfmOptions* o = options())
        o->btAppGoogleClick();
}

void ProgramBases::restart(const QString& text)
{
    if (TfmOptions* o = options(); o && o->applier())
        o->applier()->restart(text);
}

void ProgramBases::timersOff()
{
    if (TfmOptions* o = options(); o && o->applier() && o->applier()->parts.shell)
        o->applier()->parts.shell->timers_off();
}

// ---- the imports ----

QString ProgramBases::shippedSettlementsScript()
{
    // The qualified name reaches the free function; unqualified, the member would call itself
    // without end.
    return corvane::shippedSettlementsScript();
}

void ProgramBases::importSettlements(QSqlDatabase& server, const QString& caption, const QString& database,
                                     const QString& file)
{
    TfmOptions* o = options();
    ImportTable(app_, server, caption, o ? o->lb : nullptr, database, file);
}

// An empty list means no dialog, a cancelled one or nothing ticked; the caller cannot tell these
// apart.
QStringList ProgramBases::chooseMapFiles(const QFileInfoList& maps)
{
    auto* w = app_.forms.fmImportCards.data();
    if (!w)
        return {};
    w->setFiles(maps);
    if (w->exec() != QDialog::Accepted)
        return {};
    return w->tickedFiles();
}

// Parsing comes first, so a file that cannot be read returns early with its error and the database
// untouched. Once read is set, a failure comes from the import, and error and the counts are those
// of its report.
MapFileImport ProgramBases::importMapFile(QSqlDatabase& db, const QString& file)
{
    MapFileImport out;
    KvqMap map;
    if (!readKvqFile(file, map, &out.error))
        return out;
    out.read = true;
    const ImportReport r = importKvq(db, map, ImportModes{});
    out.ok = r.ok;
    out.error = r.error;
    out.groups = r.groups;
    out.primitives = r.primitives;
    out.vertices = r.vertices;
    return out;
}

}  // namespace corvane
