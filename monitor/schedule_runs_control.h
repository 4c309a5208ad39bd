#pragma once
// The open schedule runs of one program: the store, the rebuild of
// activeRuns (which first ends a running status check), the schedule
// choices of the put-on dialog, and the texts and colours of the point
// list. The status check lives here too.
#include "monitor/schedule_run_store.h"
#include "monitor/schedule_runs.h"
#include "monitor/windows/tfmaddtoschedule.h"

#include <QColor>
#include <QObject>

#include <functional>

namespace corvane {

class ScheduleRunsControl : public QObject {
    Q_OBJECT
public:
    ScheduleRunsControl(ScheduleRuns& runs, std::function<QSqlDatabase()> db, QObject* parent = nullptr);
    ~ScheduleRunsControl() override;

    ScheduleRuns& runs() { return runs_; }
    ScheduleRunStore& store() { return store_; }
    ScheduleStore& schedules() { return schedules_; }

    // Status lines (problems of the rebuild, failures of the commands).
    std::function<void(const QString&)> statusLine;

    // Rebuilds activeRuns; a running check is ended first.
    void refresh_mas_schedule();

    // The schedules by group for the put-on dialog.
    QVector<ScheduleGroupChoice> scheduleChoices();

signals:
    // activeRuns was rebuilt.
    void runsRebuilt();

private:
    void line(const QString& text);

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
