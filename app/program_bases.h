#pragma once
// The database page's work (OptionsBases) and the planned copy, on the
// connection in use: creating a program database (also for Apply's
// "create it?"), copying the current one into an SQL file or a zip archive,
// restoring it from such a file, dropping another program database.
#include "data/connection.h"
#include "shell/options_bases.h"

#include <QString>

namespace corvane {

class App;
class Program;
class TfmOptions;

class ProgramBases : public OptionsBases {
public:
    ProgramBases(App& app, Program& program);

    void btCreateBaseClick() override;
    void btCopyBaseClick() override;
    void btRestoreBaseClick() override;
    void TeButton4Click() override;

    // Creates program database `name` (the name already checked). `listed`:
    // the name is one of the program databases (it is replaced after the
    // question); otherwise a database of that name that exists is refused.
    // False when not made (the user told why).
    // `server`: the server to make it on (its database name is not used).
    bool createBase(ConnectionParams server, const QString& name, bool listed);

    // What a new database `name` on that server is offered once its tables
    // are there, each as the creation asks: the demonstration data of the
    // start data file, the settlements directory (the data root's file, else
    // the one that ships), the map files of "cards/". `settingsRowsIn`: the
    // settings rows are in already (a database made at start-up), so only
    // the demonstration rows are run and a failing one leaves the database
    // as it is; otherwise a failure of the start data drops it. False when
    // the start data failed (the user told why).
    bool offerStartContents(ConnectionParams server, const QString& name, bool settingsRowsIn);

    // The planned copy: backup/<db>_<stamp>.zip in the data root, with the
    // status log lines, the busy globe and the data controls locked
    // meanwhile. False with *error when it failed.
    bool plannedBackup(QString* error = nullptr);

    // The planner's optimisation of the current database (optimize): the
    // data controls locked and the busy globe shown meanwhile, the start, each
    // table and the end in the status log. Nothing without a connection.
    // False with *error (naming the table) when it failed.
    bool optimize(QString* error = nullptr);

    // Where the file dialogs' answers come from in tests; empty: the dialogs.
    QString testSaveFile;
    QString testOpenFile;

private:
    TfmOptions* options() const;
    void showPanel(bool shown);
    void setPanelText(const QString& text);
    void error(const QString& text, const QStringList& details = {});

    App& app_;
    Program& program_;
};

}  // namespace corvane
