/*
 * Watches the service plans, shows a reminder with a sound when there is something to tell, and
 * opens the calendar where plans are edited. A one-second timer asks planTimerTick whether a read
 * is due. vplan then reads the open plans, check_plan counts them against the objects' odometers,
 * and remind shows the text. The calendar button leads to the same read, but lets pending calendar
 * writes land first. counts_ and timer_ carry the state from tick to tick.
 */
#include "app/service_plans_wiring.h"

#include "analysis/text_report.h"
#include "analysis/windows/reports_panel.h"
#include "app/map_wiring_monitor.h"
#include "app/program.h"
#include "data/data_module.h"
#include "data/objects.h"
#include "monitor/windows/plan_reminder.h"
#include "monitor/windows/tfmaddplan.h"
#include "monitor/windows/tfmplancomplete.h"
#include "shell/app.h"
#include "shell/daycount.h"
#include "shell/language.h"
#include "shell/windows/tform1.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <cmath>

namespace corvane {

ServicePlansWiring::ServicePlansWiring(App& app, TForm1& form, Program& program, MonitorWiring& monitor,
                                       ReportsHost& output, MonitorAlarms* alarms)
    : store(program.data()), app_(app), program_(program), monitor_(monitor),
      output_(output), alarms_(alarms), context_(std::make_unique<QObject>())
{
    clock = [] { return Now(); };
    // One reading serves all three fields, so they cannot fall on different days. A clock value of
    // 45000.75 gives day 45000 for checkDay and today, while reminderTime keeps the fraction.
    const double now = clock();
    timer_.checkDay = std::floor(now);
    timer_.today = std::floor(now);
    timer_.reminderTime = now;

    window_ = app.forms.fmPlan.data();
    if (window_) {
        window_->setup(&store, this, app.forms.fmAddPlan.data(),
                       app.forms.fmPlanComplete.data());
        QObject::connect(&window_->writes(), &WindowWrite::landed, context_.get(), [this] {
            // A landed write that leaves others pending does not start the reminder; the flag
            // waits for the count to reach zero. It is cleared before vplan, so later writes do
            // not repeat the reminder unless the calendar button sets it again.
            if (remindAfterWrites_ && window_ && window_->writes().pending() == 0) {
                remindAfterWrites_ = false;
                vplan();
            }
        });
    }
    // The reminder panel's text and buttons.
    panel_ = form.planPanel();
    if (panel_) {
        const PlanReminder reminder(*panel_);
        mePlan = reminder.mePlan;
        btCheckPlan = reminder.btCheckPlan;
        btCloPlan = reminder.btCloPlan;
        QObject::connect(btCheckPlan, &QPushButton::clicked, context_.get(), [this] { btCheckPlanClick(); });
        QObject::connect(btCloPlan, &QPushButton::clicked, context_.get(), [this] { btCloPlanClick(); });
    }
    if (QToolButton* cal = form.calendarButton())
        QObject::connect(cal, &QToolButton::clicked, context_.get(), [this] { btCalClick(); });

    tmPlan_.setObjectName(QStringLiteral("tmPlan"));
    tmPlan_.setInterval(1000);
    QObject::connect(&tmPlan_, &QTimer::timeout, context_.get(), [this] { tmPlanTimer(); });
    tmPlan_.start();
    app_.seams.monitor.plans = this;
}

ServicePlansWiring::~ServicePlansWiring()
{
    tmPlan_.stop();
    if (app_.seams.monitor.plans == this)
        app_.seams.monitor.plans = nullptr;
    // The window was given pointers to the store and to this object, and it may live on, so they
    // are taken back here.
    if (window_)
        window_->setup(nullptr, nullptr, nullptr, nullptr);
}

QVector<PlanObject> ServicePlansWiring::planObjects()
{
    QVector<PlanObject> out;
    for (const all_obj& o : program_.objects().allObjects)
        out.append({o.obj.id_obj, o.obj.name, o.obj.gos_number, o.obj.prkm2});
    return out;
}

double ServicePlansWiring::now()
{
    // clock can be replaced from outside; an empty one falls back to the system time.
    return clock ? clock() : Now();
}

PlanCounts ServicePlansWiring::check_plan(const QVector<PlanItem>& open)
{
    const QVector<PlanObject> objects = planObjects();
    // An id missing from the object list gives countPlans no odometer value, rather than zero. The
    // result is also kept in counts_, where the timer's next ticks read it.
    counts_ = countPlans(
        open,
        [&objects](qint32 id) -> std::optional<double> {
            for (const PlanObject& o : objects)
                if (o.id == id)
                    return o.odometer;
            return std::nullopt;
        },
        now());
    return counts_;
}

void ServicePlansWiring::vplan()
{
    if (!program_.data().isConnected()) {
        // A read still under way is stopped and the counts are reset, so the timer does not go on
        // working with figures from before the connection was lost.
        reminderRead_.stop();
        counts_ = PlanCounts();
        return;
    }
    reminderRead_.start(
        planConnection(),
        [](const DatabaseConnection& db, QString* error) {
            // The read uses the connection it is handed and captures nothing of this object.
            // lastError is taken after open(), so it tells how that query went.
            ServicePlanStore open(db);
            QVector<PlanItem> items = open.open();
            *error = open.lastError();
            return items;
        },
        [this](const QVector<PlanItem>& open) { remind(check_plan(open)); },
        [this](const QString& error, bool busy) {
            planReadFailed(readFailureText(QStringLiteral("События"), error, busy));
        });
}

void ServicePlansWiring::remind(const PlanCounts& counts)
{
    const QString text = planReminderText(counts);
    // With nothing to report there is no sound, and a panel already showing is left as it is.
    if (text.isEmpty())
        return;
    if (panel_) {
        panel_->show();
        panel_->raise();
    }
    if (mePlan)
        mePlan->setPlainText(text);
    monitor_.lamps.playSound(3);
}

void ServicePlansWiring::tmPlanTimer()
{
    if (app_.session.ctrlEventsChanged) {
        // Cleared before the refresh, so a change flagged while it runs is picked up on the next
        // tick.
        app_.session.ctrlEventsChanged = false;
        if (alarms_)
            alarms_->refresh_alarm();
    }
    if (planTimerTick(timer_, counts_, now()))
        vplan();
}

void ServicePlansWiring::btCalClick()
{
    if (window_) {
        // A showCalendar function, when set, takes the place of the modal exec.
        if (showCalendar)
            showCalendar(*window_);
        else
            window_->exec();
    }
    // Taken after the calendar call returns, so it marks the end of the visit rather than its
    // start.
    timer_.reminderTime = now();
    // The reminder reads what the calendar's changes left: those still
    // waiting for a table land first.
    if (window_ && window_->writes().pending() > 0) {
        remindAfterWrites_ = true;
        return;
    }
    vplan();
}

void ServicePlansWiring::btCloPlanClick()
{
    timer_.reminderTime = now();
    if (panel_)
        panel_->hide();
}

void ServicePlansWiring::btCheckPlanClick()
{
    timer_.reminderTime = now();
    if (panel_)
        panel_->hide();
    // btCalClick sets reminderTime again once the calendar call returns, replacing the value set
    // above.
    btCalClick();
}

void ServicePlansWiring::printPlan(const QVector<PlanPrintLine>& lines)
{
    TextReport report;
    report.templ = QStringLiteral("frPlan");
    for (const PlanPrintLine& l : lines)
        report.addLine(l.text, l.background);
    output_.showReport(report);
}

void ServicePlansWiring::planFailed(const QString& text)
{
    app_.Memo_Lines_Add(QStringLiteral("Календарь событий: ") + text);
    app_.balloon.ask(restr(2), text, BalloonKind::Error, BalloonButtons::Ok);
}

ConnectionParams ServicePlansWiring::planConnection()
{
    return program_.data().connection();
}

void ServicePlansWiring::planReadFailed(const QString& text)
{
    // A failed background read goes to the memo alone; planFailed also raises a balloon.
    app_.Memo_Lines_Add(QStringLiteral("Календарь событий: ") + text);
}

}  // namespace corvane
