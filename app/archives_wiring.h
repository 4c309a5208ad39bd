#pragma once
// The archives of old messages in the running program: the cleanup at
// start-up and from the planner (refresh_archives), the options dialog's
// archive group (the list, archiving now, deleting, restoring, viewing) and
// the viewer TfmViewText. The work itself is data/old_data_archive.h and
// data/archive_restore.h; this class adds the question, the main window's
// busy state, progress and messages.
#include "app/planner_wiring.h"
#include "shell/options_archives.h"
#include "shell/startup_parts.h"

#include <QString>
#include <QtGlobal>

namespace corvane {

class App;
class IntakeObjects;
class Program;
class TfmOptions;

class ProgramArchives : public OptionsArchives, public PlannerCleanup, public StartupArchives {
public:
    // `intakeObjects` gives the device texts of the viewer (may be null).
    ProgramArchives(App& app, Program& program, PlannerWiring* planner, const IntakeObjects* intakeObjects);
    ~ProgramArchives() override;

    // archives/<dbName>/ in the data root.
    QString archiveFolder() const;

    // The messages moved out (0: nothing old, declined, switched off, failed).
    qint32 refresh_archives() override;
    void refresh_olds() override;
    void btArchOldClick() override;
    void btDeleteOldClick() override;
    void btRestoreOldClick() override;
    void btViewClick() override;

    bool runCleanup(QString* error) override;

private:
    TfmOptions* options() const;
    void failed(const QString& text, const QStringList& details);

    App& app_;
    Program& program_;
    PlannerWiring* planner_;
    const IntakeObjects* intakeObjects_;
    QStringList lastErrors_;
    bool running_ = false;
};

}  // namespace corvane
