#pragma once
// The archives of old messages in the running program: data/
// old_message_archives.h does the cleanup, the list, restoring and viewing;
// this class answers its questions with the windows (the balloon, the main
// window's busy globe and progress, the options dialog's archive group, the
// viewer TfmViewText) and hands it to the options dialog, the planner and
// the start-up.
#include "app/mileage_query.h"
#include "app/planner_wiring.h"
#include "data/old_message_archives.h"
#include "data/old_message_archives_host.h"
#include "shell/options_archives.h"
#include "shell/startup_parts.h"

#include <QString>
#include <QtGlobal>

namespace corvane {

class App;
class IntakeObjects;
class Program;
class TfmOptions;

class ProgramArchives : public OptionsArchives,
                        public PlannerCleanup,
                        public StartupArchives,
                        private OldMessageArchivesHost {
public:
    // `intakeObjects` gives the device texts of the viewer (may be null).
    ProgramArchives(App& app, Program& program, PlannerWiring* planner, const IntakeObjects* intakeObjects);
    ~ProgramArchives() override;

    // archives/<dbName>/ in the data root.
    QString archiveFolder() const { return archives_.archiveFolder(); }

    qint32 refresh_archives() override { return archives_.refresh_archives(); }
    void refresh_olds() override { archives_.refresh_olds(); }
    void btArchOldClick() override { archives_.btArchOldClick(); }
    void btDeleteOldClick() override { archives_.btDeleteOldClick(); }
    void btRestoreOldClick() override { archives_.btRestoreOldClick(); }
    void btViewClick() override { archives_.btViewClick(); }

    bool runCleanup(QString* error) override { return archives_.runCleanup(error); }

private:
    TfmOptions* options() const;

    MessageBalloon& balloon() override;
    void log(const QString& line, bool append) override;
    void reportError(const QString& line) override;
    void archivingBusy(bool on) override;
    void restoringBusy(bool on) override;
    std::unique_ptr<JobProgress> progress(bool inDialog) override;
    bool hasList() const override;
    void showList(const QVector<QStringList>& rows) override;
    int sortColumn() const override;
    QStringList tickedArchives() const override;
    QString currentArchive() const override;
    void restoringFile(const QString& caption, const QString& name) override;
    bool viewAsSql() const override;
    bool hasViewer() const override;
    QString readableLine(const QString& line) override;
    void view(const QString& text, bool asSql) override;
    void refreshMap() override;
    ScratchDistance& scratchDistance() override { return distance_; }

    App& app_;
    Program& program_;
    PlannerWiring* planner_;
    const IntakeObjects* intakeObjects_;
    ProgramScratchDistance distance_;
    OldMessageArchives archives_;
};

}  // namespace corvane
