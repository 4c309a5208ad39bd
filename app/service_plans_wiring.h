#pragma once
// The service plans joined to the program: the calendar window and its two
// dialogs on the database, the main window's button "Календарь событий",
// the reminder panel paPlan with its text and two buttons, the plan timer
// tmPlan (one second: the day change, the reminder about every 300 s and the
// alarm list reloaded after the control points raised alarms) and vplan for
// start-up and the objects directory;
// the print goes to the preview as the landscape "frPlan" report.
#include "monitor/service_plan.h"
#include "monitor/service_plan_store.h"
#include "data/window_read.h"
#include "monitor/windows/tfmplan.h"
#include "shell/seams.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class QPlainTextEdit;
class QPushButton;

namespace corvane {

class App;
class MonitorWiring;
class Program;
class ReportsHost;
class TForm1;

class ServicePlansWiring : public MonitorPlans, public PlanHost {
public:
    // `alarms`: the alarm list the timer reloads after a control-point run
    // raised alarms (none: nothing to reload).
    ServicePlansWiring(App& app, TForm1& form, Program& program, MonitorWiring& monitor, ReportsHost& output,
                       MonitorAlarms* alarms);
    ~ServicePlansWiring() override;
    ServicePlansWiring(const ServicePlansWiring&) = delete;
    ServicePlansWiring& operator=(const ServicePlansWiring&) = delete;

    ServicePlanStore store;
    // The present moment (local); tests set a fake clock.
    std::function<double()> clock;

    // check_plan over the open items; vplan reads them on a worker (a
    // table another workstation holds is waited out and said once in the
    // log) and shows the reminder when something is due; the timer's tick,
    // and the panel's and the main window's buttons.
    PlanCounts check_plan(const QVector<PlanItem>& open);
    void vplan() override;
    WindowRead& reminderRead() { return reminderRead_; }
    void tmPlanTimer();
    void btCalClick();
    void btCloPlanClick();
    void btCheckPlanClick();

    const PlanCounts& counts() const { return counts_; }
    PlanTimerState& timerState() { return timer_; }
    QTimer& tmPlan() { return tmPlan_; }
    QFrame* panel() const { return panel_; }
    QPlainTextEdit* mePlan = nullptr;
    QPushButton* btCheckPlan = nullptr;
    QPushButton* btCloPlan = nullptr;
    // Runs the calendar window modally (tests answer it).
    std::function<void(TfmPlan&)> showCalendar;

    // PlanHost
    QVector<PlanObject> planObjects() override;
    double now() override;
    void printPlan(const QVector<PlanPrintLine>& lines) override;
    void planFailed(const QString& text) override;
    ConnectionParams planConnection() override;
    void planReadFailed(const QString& text) override;

private:
    App& app_;
    Program& program_;
    MonitorWiring& monitor_;
    ReportsHost& output_;
    MonitorAlarms* alarms_;
    QPointer<TfmPlan> window_;
    QPointer<QFrame> panel_;
    // The reminder panel with the text of `counts` when something is due.
    void remind(const PlanCounts& counts);

    WindowRead reminderRead_;
    // The calendar closed while changes of it had not landed: the reminder
    // reads once the last has.
    bool remindAfterWrites_ = false;
    PlanCounts counts_;
    PlanTimerState timer_;
    QTimer tmPlan_;
    std::unique_ptr<QObject> context_;
};

}  // namespace corvane
