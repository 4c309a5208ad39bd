#pragma once
// The completed runs joined to the program: the page "Завершенные
// расписания" in the schedule panel with the object filter from the
// objects tree, the settings and rights it reads, and the report outputs
// (preview, CSV dialog, Excel files) of the reports panel.
#include "analysis/run_report_store.h"
#include "analysis/windows/completed_runs_page.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace corvane {

class App;
class ObjectsWiring;
class Program;
class ReportsHost;
class SchedulesWiring;

class CompletedRunsWiring : public CompletedRunsHost {
public:
    CompletedRunsWiring(App& app, Program& program, SchedulesWiring& schedules, ObjectsWiring& objects,
                        ReportsHost& output);
    ~CompletedRunsWiring() override;
    CompletedRunsWiring(const CompletedRunsWiring&) = delete;
    CompletedRunsWiring& operator=(const CompletedRunsWiring&) = delete;

    CompletedRunsPage* page() const { return page_; }
    RunReportStore& store() { return store_; }

    // CompletedRunsHost
    RunReadSettings readSettings() override;
    qint32 litres(qint64 raw, qint32 idObj) override;
    bool mayDelete() override;
    bool confirmDelete() override;
    void statusLine(const QString& text) override;
    double now() override;
    ConnectionParams runsConnection() override;

private:
    App& app_;
    Program& program_;
    RunReportStore store_;
    QPointer<CompletedRunsPage> page_;
    std::unique_ptr<QObject> context_;
};

}  // namespace corvane
