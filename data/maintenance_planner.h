#pragma once
// The maintenance planner: five tasks (database copy, cleanup of old
// messages, optimisation, control points, mileage) each with its settings
// rows (enabled, last run, period kind, minutes). A one-second timer
// tmCalendar looks for due tasks; when some are, the notice counts 30
// seconds down, then the due tasks run in task order on the main thread.
// When asked to, the computer is switched off after all enabled tasks were
// done, after a further 60-second countdown (tmShut).
//
// Times are local day counts from the injectable clock. A task that fails
// is logged (status log and error panel), its last run moves to now so that
// it comes again one period later, and the timer goes on checking.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>

namespace corvane {

class App;
class Shutdown;
struct Settings;

enum class PlannerTask { Backup = 0, Cleanup = 1, Optimize = 2, ControlPoints = 3, Mileage = 4 };
inline constexpr int kPlannerTaskCount = 5;

// Period kinds: hourly, daily, weekly, monthly, other (minutes). The hour
// and the minute are a little short of 1/24 and 1/1440 of a day (3599.964
// and 59.9994 seconds); the periods keep those lengths.
inline constexpr double kPlannerHour = 0.04166625;
inline constexpr double kPlannerMinute = 0.0006944375;
double plannerPeriod(int kind, qint32 minutes);

// The settings rows of one task.
struct PlannerTaskRows {
    bool* on;
    double* lastRun;
    quint8* period;
    qint32* minutes;
};
PlannerTaskRows plannerTaskRows(Settings& settings, PlannerTask task);
bool plannerTaskOn(const Settings& settings, PlannerTask task);

// Due: enabled and now - period > last run (strictly).
bool plannerTaskDue(const Settings& settings, PlannerTask task, double now);

// The notice's line of a due task and the status log's line of a cancelled one.
QString plannerDueText(PlannerTask task);
QString plannerCancelledText(PlannerTask task);

// The work of each task, run on the main thread. False (or an exception)
// with *error: the task failed.
class PlannerTasks {
public:
    virtual ~PlannerTasks() = default;
    virtual bool backupTask(QString* error) = 0;
    virtual bool cleanupTask(QString* error) = 0;
    virtual bool optimizeTask(QString* error) = 0;
    // *stopped: the user stopped the computation; the task is then not done.
    virtual bool controlPointsTask(bool* stopped, QString* error) = 0;
    virtual bool mileageTask(QString* error) = 0;
};

// Task 5, the mileage recalculation of the active objects ("Пересчитать"
// of the mileage window without its settings panel), run silently for the
// planner: false with *error when it failed.
class PlannerMileage {
public:
    virtual ~PlannerMileage() = default;
    virtual bool runMileage(QString* error) = 0;
};

// The main window's notice (paShed) and power-off countdown (paShut).
class PlannerView {
public:
    virtual ~PlannerView() = default;
    virtual void showNotice(const QStringList& dueTasks) = 0;  // mem filled
    virtual void hideNotice() = 0;
    virtual void setNoticeText(const QString& text) = 0;       // lbShed
    virtual void showShutdown(bool shown) = 0;
    virtual void setShutdownText(const QString& text) = 0;     // lbShut
};

class MaintenancePlanner : public QObject {
    Q_OBJECT
public:
    static constexpr int kNoticeSeconds = 30;
    static constexpr int kShutdownSeconds = 60;

    // `shutdown` ends the program with power-off after the tasks.
    MaintenancePlanner(App& app, PlannerTasks& tasks, Shutdown& shutdown, QObject* parent = nullptr);

    // The local time as a day count (default: the system clock).
    void setClock(std::function<double()> now) { now_ = std::move(now); }
    void setView(PlannerView* view) { view_ = view; }

    QTimer& calendarTimer() { return tmCalendar_; }
    QTimer& shutTimer() { return tmShut_; }

    // tmCalendar on when at least one task is enabled, else off.
    void startCalendar();
    // The five done flags cleared (start-up, the dialog's apply).
    void clearDone();
    bool done(PlannerTask task) const { return done_[size_t(task)]; }

    bool noticeShown() const { return noticeShown_; }
    bool shutdownShown() const { return shutdownShown_; }
    int plannerCountdown() const { return plannerCountdown_; }
    int shutdownCountdown() const { return shutdownCountdown_; }
    // True while the due tasks run.
    bool running() const { return running_; }

    void tmCalendarTimer();
    void btShedClick();       // "Отменить задания"
    void btShedStartClick();  // "Выполнить немедленно"
    void tmShutTimer();
    void btShutClick();       // "Отменить" of the power-off

private:
    double now() const;
    bool anyDue(double now) const;
    bool anyOn() const;
    void runDueTasks();
    void runTask(PlannerTask task);
    void stampedLog(const QString& text);
    void failed(PlannerTask task, const QString& why);
    void finish(PlannerTask task);

    App& app_;
    PlannerTasks& tasks_;
    Shutdown& shutdown_;
    PlannerView* view_ = nullptr;
    std::function<double()> now_;
    QTimer tmCalendar_;
    QTimer tmShut_;
    std::array<bool, kPlannerTaskCount> done_{};
    bool noticeShown_ = false;
    bool shutdownShown_ = false;
    bool running_ = false;
    int plannerCountdown_ = 0;
    int shutdownCountdown_ = 0;
};

}  // namespace corvane
