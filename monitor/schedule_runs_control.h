#pragma once
// The open schedule runs of one program: the store, the rebuild of
// activeRuns (which first ends a running status check), the schedule
// choices of the put-on dialog (both read on a worker, WindowRead), the
// commands' writes of runs and acknowledgements (on a worker of their own,
// WindowWrite, in the order they were given), and the texts and colours of
// the point list. The status check lives here too.
#include "data/connection.h"
#include "data/window_read.h"
#include "data/window_write.h"
#include "monitor/schedule_choice.h"
#include "monitor/schedule_run_store.h"
#include "monitor/schedule_status_worker.h"
#include "monitor/schedule_runs.h"

#include <QColor>
#include <QObject>

#include <functional>
#include <utility>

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

    // A status line (problems of the rebuild, failures of the commands);
    // it goes out through statusLine.
    void line(const QString& text);

    // Where the reads and writes below take their connection (a worker's own).
    void setConnections(ConnectionSource* connections) { connections_ = connections; }

    // Rebuilds activeRuns from a read on a worker; a running check is ended
    // first. `then` runs once the runs are rebuilt. A read that gave up
    // behind a held table is tried again until it goes through, and said
    // once in the status log; activeRuns stays as it was meanwhile.
    void refresh_mas_schedule(std::function<void()> then = {});
    WindowRead& rebuildRead() { return rebuild_; }

    // Reads the schedules by group for the put-on dialog on a worker; `done`
    // gets them. As for the rebuild, a held table is waited out and said.
    void readScheduleChoices(std::function<void(const QVector<ScheduleGroupChoice>&)> done);
    WindowRead& choicesRead() { return choices_; }
    // The schedules by group, read through `store`; *error says why not.
    static QVector<ScheduleGroupChoice> scheduleChoices(ScheduleStore& store, QString* error);

    // Writes through a run store of its own on the control's writer, after
    // the writes given before it: `write(store)` on the worker,
    // `done(result, error)` on this object's thread with the store's
    // lastError() (empty when nothing failed). A write that waits for a
    // table another workstation holds lands once the table is free. Without
    // connections nothing is written and `done` gets a default result.
    template <class Write, class Done>
    void write(Write write, Done done)
    {
        if (!connections_) {
            done(decltype(write(std::declval<ScheduleRunStore&>())){}, QStringLiteral("нет соединения с базой"));
            return;
        }
        writes_.post(
            connections_->connection(),
            [write = std::move(write)](const DatabaseConnection& db, QString* error) {
                ScheduleRunStore store(db);
                auto result = write(store);
                *error = store.lastError();
                return result;
            },
            std::move(done));
    }
    WindowWrite& writes() { return writes_; }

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
    // A read of the runs or of the choices started, ended (with its rows,
    // or stopped) or gave up (`what` names what it reads).
    void readStarted(WindowRead* read);
    void readEnded(WindowRead* read);
    void readFailed(WindowRead* read, const QString& what, const QString& error, bool busy);
    // activeRuns was rebuilt.
    void runsRebuilt();
    // A check ended (applied, failed or stopped): the buttons come back.
    void checkEnded(bool onDemand);
    // New statuses were applied to activeRuns.
    void statusesApplied(bool onDemand);

private:
    void applyCheck(const StatusCheckResult& result);

    // Starts `read` through `body` with the answer handed to `done`.
    template <class Body, class Done>
    void startRead(WindowRead& read, const QString& what, Body body, Done done);

    StatusCheckSettings* checkSettings_ = nullptr;
    ConnectionSource* connections_ = nullptr;
    WindowRead rebuild_;
    WindowRead choices_;
    WindowWrite writes_{QStringLiteral("schedule_runs_write"),
                        QStringLiteral("постановки на расписания не записаны")};
    ScheduleStatusWorker* worker_ = nullptr;
    quint64 serial_ = 0;

    ScheduleRuns& runs_;
    ScheduleRunStore store_;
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
