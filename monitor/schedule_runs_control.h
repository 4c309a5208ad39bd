#pragma once
// The open schedule runs of one program: the store, the rebuild of
// activeRuns (which first ends a running status check), the schedule
// choices of the put-on dialog, and the texts and colours of the point
// list. The status check lives here too.
#include "monitor/schedule_choice.h"
#include "monitor/schedule_run_store.h"
#include "monitor/schedule_status_worker.h"
#include "monitor/schedule_runs.h"

#include <QColor>
#include <QObject>


namespace corvane {

// What a status check copies when it starts: the connection, the
// data-source mode, the time zone, the capture radius and now.
class StatusCheckSettings {
public:
    virtual ~StatusCheckSettings() = default;
    virtual void fill(StatusCheckInput& input) = 0;
};

class ScheduleRunsControl : public QObject {
    Q_OBJECT
public:
    ScheduleRunsControl(ScheduleRuns& runs, const DatabaseConnection& db, QObject* parent = nullptr);
    ~ScheduleRunsControl() override;

    ScheduleRuns& runs() { return runs_; }
    ScheduleRunStore& store() { return store_; }
    ScheduleStore& schedules() { return schedules_; }

    // A status line (problems of the rebuild, failures of the commands);
    // it goes out through statusLine.
    void line(const QString& text);

    // Rebuilds activeRuns; a running check is ended first.
    void refresh_mas_schedule();

    // The schedules by group for the put-on dialog.
    QVector<ScheduleGroupChoice> scheduleChoices();

    // Where a check takes its settings; none: the input's defaults.
    void setCheckSettings(StatusCheckSettings* settings) { checkSettings_ = settings; }

    // The periodic start, on each lamp tick while the status board is
    // shown: every 40th tick not spent waiting for a running check.
    void refresh_schedule_status();
    // Starts a check; false when there is nothing to check (no planned
    // point), in which case a periodic start also clears the alarm.
    bool startCheck(bool onDemand);
    // Ends a running check and waits for it; its result is dropped.
    void stopCheck();
    bool checkRunning() const { return worker_ != nullptr; }
    // Waits (pumping events) until the running check has been applied.
    bool waitCheck(int timeoutMs = 30000);

signals:
    // A line for the status log.
    void statusLine(const QString& text);
    // activeRuns was rebuilt.
    void runsRebuilt();
    // A check ended (applied, failed or stopped): the buttons come back.
    void checkEnded(bool onDemand);
    // New statuses were applied to activeRuns.
    void statusesApplied(bool onDemand);

private:
    void applyCheck(const StatusCheckResult& result);

    StatusCheckSettings* checkSettings_ = nullptr;
    ScheduleStatusWorker* worker_ = nullptr;
    quint64 serial_ = 0;

    ScheduleRuns& runs_;
    ScheduleRunStore store_;
    ScheduleStore schedules_;
};

// The point list's texts: "Время" the planned time of day; "Пройдено"
// the passing time for 1..3, "! time comment" for 5 and 6, "---" else.
QString pointTimeText(const sched& p);
QString pointPassedText(const sched& p);
// Background and text colour of a point status.
std::pair<QColor, QColor> statusColours(int status);
// "dd-MM-yyyy HH:mm:ss" of a run's start, without the time at midnight.
QString runStartText(double start);

}  // namespace corvane
