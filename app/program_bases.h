#pragma once
// The database page's work in the running program: the options dialog's
// database page, its dialogs and the map and directory imports given to the
// creation, copy, restore and drop of program databases (data/), and the
// page's four buttons forwarded to them. The planner's copy and
// optimisation are reached here too.
#include "data/base_backup.h"
#include "data/base_creation.h"
#include "data/base_drop.h"
#include "data/base_imports.h"
#include "data/base_optimization.h"
#include "data/database_page.h"
#include "shell/options_bases.h"

#include <QString>

namespace corvane {

class App;
class Program;
class TfmOptions;

class ProgramBases final : public OptionsBases, public DatabasePage, public BaseImports {
public:
    ProgramBases(App& app, Program& program);

    void btCreateBaseClick() override;
    void btCopyBaseClick() override;
    void btRestoreBaseClick() override;
    void TeButton4Click() override;

    BaseCreation& creation() { return creation_; }
    BaseBackup& backup() { return backup_; }
    BaseOptimization& optimization() { return optimization_; }

    // Where the file dialogs' answers come from in tests; empty: the dialogs.
    QString testSaveFile;
    QString testOpenFile;

private:
    // DatabasePage over the options dialog.
    bool exists() const override;
    QString baseName() const override;
    QStringList listedBases() const override;
    void setListedBases(const QStringList& bases) override;
    void clearBaseName() override;
    bool zipWanted() const override;
    void showPanel(bool shown) override;
    void setPanelText(const QString& text) override;
    std::unique_ptr<JobProgress> progress(JobView view) override;
    QString saveFileName(const QString& title, const QString& filter) override;
    QString openFileName(const QString& title, const QString& filter) override;
    void apply() override;
    void restart(const QString& text) override;
    void timersOff() override;

    // BaseImports over the map and directory code.
    QString shippedSettlementsScript() override;
    void importSettlements(QSqlDatabase& server, const QString& caption, const QString& database,
                           const QString& file) override;
    QStringList chooseMapFiles(const QFileInfoList& maps) override;
    MapFileImport importMapFile(QSqlDatabase& db, const QString& file) override;

    TfmOptions* options() const;

    App& app_;
    BaseCreation creation_;
    BaseBackup backup_;
    BaseDrop drop_;
    BaseOptimization optimization_;
};

}  // namespace corvane
