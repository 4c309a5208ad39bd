// Service plans: the status of an item by odometer and date, the
// reminder's counting, the HTML status line and the print text, the
// reminder text, the plan timer on a fake clock, and the checks of the add
// and completion dialogs.
#include "monitor/service_plan.h"
#include "monitor/windows/tfmaddplan.h"
#include "monitor/windows/tfmplancomplete.h"
#include "shell/daycount.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

// Pins the wording, colours and thresholds of service plans by comparing results with literal
// strings, around one frozen moment: 10:00 on 5 March 2024, as a day count whose fraction is the
// time of day. The item helper builds plans that the status, HTML, print and counting functions
// then read, so one plan is checked in several forms at once. The timer test carries one state
// object from tick to tick, so its steps cannot be reordered. The dialog tests fill the widgets
// directly and then call the button handler, whose bool tells whether the input was accepted.
constexpr double kToday = 45356;  // 2024-03-05
const double kNow = kToday + 10.0 / 24;
// Plans from item() are added at kToday - 4 + 9.5 / 24, which is 1 March at 09:30; if that time
// changes, this suffix must follow.
const QString kAdded = QStringLiteral("<font color=\"#84837d\">(Добавлено:01-03-2024 09:30:00)</font>");

// A conditions value of 1 watches the odometer, 2 the date and 3 both. An odometer plan is built
// with date 0, so an unwatched value must not be evaluated, or it would read as long overdue.
PlanItem item(int conditions, qint64 km, double date)
{
    PlanItem p;
    p.id = 1;
    p.idObj = 7;
    p.conditions = conditions;
    p.distances = km;
    p.dates = date;
    p.times = kToday - 4 + 9.5 / 24;
    return p;
}

TEST(ServicePlan, OdometerCondition)
{
    const PlanItem p = item(1, 15000, 0);
    struct Case {
        double c;
        int status;
        const char* html;
    };
    // Due is the open interval of 100 km on either side of the target. At 14900 exactly 100 km are
    // left and the plan is still planned, 14901 and 15099.9 are due, and 15100 is exactly 100 km
    // past and overdue. A slip between < and <= would show up at these two ends.
    const Case cases[] = {
        {14901, PlanDue, "<font color=\"#c36824\"><b>Наступило (Текущий пробег:14901, требуемый пробег:15000)</b></font>"},
        {14900, PlanPlanned,
         "<font color=\"#005af2\"><b>Запланированно (Текущий пробег:14900, требуемый пробег:15000, наступит "
         "через100км)</b></font>"},
        {15099.9, PlanDue,
         "<font color=\"#c36824\"><b>Наступило (Текущий пробег:15099.9, требуемый пробег:15000)</b></font>"},
        {15100, PlanOverdue,
         "<font color=\"#dd0303\"><b>Просрочено (Текущий пробег:15100, требуемый пробег:15000), "
         "пропущено100км</b></font>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(planStatus(p, c.c, kNow), c.status) << c.c;
        EXPECT_EQ(plan_item_html(p, c.c, kNow), QString::fromUtf8(c.html) + kAdded) << c.c;
    }
    EXPECT_EQ(plan_condition_text(p, 14901, kNow), QStringLiteral("По пробегу:15000 (14901)"));
    EXPECT_EQ(plan_item_print_text(p, 15100, kNow),
              QStringLiteral("Просрочено (Текущий пробег:15100, требуемый пробег:15000), пропущено100км"));
}

TEST(ServicePlan, DateCondition)
{
    // The plan holds midnight and kNow is ten hours later, yet the plan is due and not overdue:
    // the comparison goes by whole days.
    EXPECT_EQ(planStatus(item(2, 0, kToday), 0, kNow), PlanDue);
    const PlanItem yesterday = item(2, 0, kToday - 1);
    EXPECT_EQ(planStatus(yesterday, 0, kNow), PlanOverdue);
    EXPECT_EQ(plan_item_html(yesterday, 0, kNow),
              QStringLiteral("<font color=\"#dd0303\"><b>Просрочено (Текущая дата:05-03-2024, требуемая "
                             "дата:04-03-2024), пропущено1дней</b></font>")
                  + kAdded);
    const PlanItem tomorrow = item(2, 0, kToday + 1);
    EXPECT_EQ(planStatus(tomorrow, 0, kNow), PlanPlanned);
    EXPECT_EQ(plan_item_print_text(tomorrow, 0, kNow),
              QStringLiteral("Запланированно (Требуемая дата:06-03-2024, наступит через1дней)"));
    EXPECT_EQ(plan_condition_text(tomorrow, 0, kNow), QStringLiteral("По дате:06-03-2024 (05-03-2024)"));
}

TEST(ServicePlan, BothConditions)
{
    // Odometer within 100 km, date tomorrow: planned in the list, both
    // parts shown, counted as due by the reminder.
    const PlanItem close = item(3, 15000, kToday + 1);
    // With 50 km left the odometer part is due, with the date a day off the date part is planned,
    // and for this pair planStatus answers planned.
    EXPECT_EQ(planStatus(close, 14950, kNow), PlanPlanned);
    const QString html = plan_item_html(close, 14950, kNow);
    EXPECT_TRUE(html.startsWith(QStringLiteral("<font color=\"#c36824\"><b>Наступило (Текущий пробег:14950")));
    EXPECT_TRUE(html.contains(QStringLiteral(")</b></font><br><font color=\"#005af2\"><b>Запланированно (Текущая")));
    const auto odometer = [](qint32) -> std::optional<double> { return 14950; };
    // The counts are not a plain tally of planStatus: the plan it has just called planned is one
    // due plan here.
    PlanCounts n = countPlans({close}, odometer, kNow);
    EXPECT_EQ(n.dueToday, 1);
    EXPECT_EQ(n.overdue, 0);

    // Odometer overdue, date tomorrow: overdue, the odometer part alone.
    const QString odoOnly = plan_item_html(close, 15200, kNow);
    // 15200 is 200 km past the target, and one overdue part makes the whole plan overdue although
    // its date is still to come.
    EXPECT_EQ(planStatus(close, 15200, kNow), PlanOverdue);
    EXPECT_FALSE(odoOnly.contains(QStringLiteral("<br>")));
    EXPECT_TRUE(odoOnly.startsWith(QStringLiteral("<font color=\"#dd0303\"><b>Просрочено (Текущий пробег:15200")));

    // Odometer planned, date overdue: overdue, the date part alone.
    const PlanItem late = item(3, 15000, kToday - 2);
    EXPECT_EQ(planStatus(late, 10000, kNow), PlanOverdue);
    EXPECT_TRUE(plan_item_html(late, 10000, kNow)
                    .startsWith(QStringLiteral("<br><font color=\"#dd0303\"><b>Просрочено (Текущая дата:")));
    EXPECT_EQ(plan_item_print_text(late, 10000, kNow),
              QStringLiteral("Просрочено (Требуемая дата:03-03-2024) 2дней."));

    // Two items, one overdue by odometer, one only by date: both overdue.
    PlanItem second = item(3, 90000, kToday - 1);
    // At 15500 the first plan is 500 km past its target, while this one has 74500 km to go and is
    // overdue by yesterday's date alone. Both must land in the same counter and leave dueToday at
    // zero.
    second.id = 2;
    n = countPlans({item(3, 15000, kToday + 5), second}, [](qint32) -> std::optional<double> { return 15500; },
                   kNow);
    EXPECT_EQ(n.overdue, 2);
    EXPECT_EQ(n.dueToday, 0);
}

TEST(ServicePlan, CompletedItemsAndObjectsNotLoaded)
{
    PlanItem done = item(1, 15000, 0);
    done.stats = 1;
    done.complete = kToday + 9.0 / 24;
    done.probeg = 15020;
    // The current odometer is passed as 0, but a completed plan is no longer measured against it:
    // the text below takes the moment and the mileage of 15020 stored at completion.
    EXPECT_EQ(planStatus(done, 0, kNow), PlanCompleted);
    EXPECT_EQ(plan_item_html(done, 0, kNow),
              QStringLiteral("<b><font color=\"#1a9975\">Выполнено05-03-2024 09:00:00, на пробеге15020км</font></b>")
                  + kAdded);
    // An object that is not loaded: its date still counts, its odometer not.
    const auto none = [](qint32) -> std::optional<double> { return std::nullopt; };
    EXPECT_EQ(countPlans({done}, none, kNow).overdue, 0);
    // A missing odometer must not be read as 0. The first plan's target of 10 km would then lie
    // within 100 km and make dueToday 2 instead of 1.
    const PlanCounts n = countPlans({item(1, 10, 0), item(2, 0, kToday)}, none, kNow);
    EXPECT_EQ(n.overdue, 0);
    EXPECT_EQ(n.dueToday, 1);
}

TEST(ServicePlan, ReminderText)
{
    EXPECT_EQ(planReminderText({0, 0}), QString());
    // The braces fill overdue first and dueToday second, so this text names today's plans alone
    // and the next one names both groups.
    EXPECT_EQ(planReminderText({0, 2}),
              QStringLiteral("ВНИМАНИЕ! У вас имеютсязапланированные на сегодня (2) события. Проверьте календарь событий!"));
    EXPECT_EQ(planReminderText({1, 2}), QStringLiteral("ВНИМАНИЕ! У вас имеютсяпросроченные (1) изапланированные на "
                                                       "сегодня (2) события. Проверьте календарь событий!"));
}

TEST(ServicePlan, TimerOnAFakeClock)
{
    PlanTimerState s{kToday, kToday, kNow};
    PlanCounts due{1, 0};
    const double second = 1.0 / 86400;
    EXPECT_FALSE(planTimerTick(s, due, kNow + 10 * second));
    EXPECT_FALSE(planTimerTick(s, due, kNow + 299 * second));
    // The reminder interval ends between 299 and 301 seconds; a tick at exactly 300 would hang on
    // rounding, since a second is an inexact fraction of a day. Answering true also restarts the
    // interval, which is why the tick one second later is silent.
    EXPECT_TRUE(planTimerTick(s, due, kNow + 301 * second));
    EXPECT_FALSE(planTimerTick(s, due, kNow + 302 * second));
    // Nothing due: no reminder however long.
    EXPECT_FALSE(planTimerTick(s, PlanCounts{}, kNow + 1000 * second));
    // The first tick after midnight, a few seconds after the last reminder.
    s.reminderTime = kToday + 1 - 5 * second;
    // Only 6 seconds have passed since the last reminder and nothing is due, so the change of day
    // alone causes this answer. checkDay has to advance with it, or the next tick would fire
    // again.
    EXPECT_TRUE(planTimerTick(s, PlanCounts{}, kToday + 1 + second));
    EXPECT_EQ(s.checkDay, kToday + 1);
    EXPECT_FALSE(planTimerTick(s, PlanCounts{}, kToday + 1 + 2 * second));
}

TEST(ServicePlan, PrintLinesArePaddedAndColouredByStatus)
{
    const QVector<PlanPrintLine> lines =
        planPrintLines({{"7: Газель (А1)", "По дате:06-03-2024 (05-03-2024)", "ТО-1", "Просрочено", PlanOverdue},
                        {"8: ЗИЛ ()", " По пробегу:10 (5) ", "масло", "Наступило", PlanDue}});
    ASSERT_EQ(lines.size(), 4);
    // Each of the first three columns is as wide as its longest trimmed text plus one space: 14 +
    // 1 for the first object, 31 + 1 for the date condition and 5 + 1 for the second description.
    const int width = 15 + 32 + 6 + 1;
    for (const PlanPrintLine& l : lines)
        EXPECT_EQ(l.text.size(), width);
    EXPECT_TRUE(lines[2].text.startsWith(QStringLiteral("8: ЗИЛ ()").leftJustified(15) + QStringLiteral("По пробегу:10 (5)")));
    // Each plan gives two lines in input order, so index 0 belongs to the overdue plan and index 3
    // to the due one.
    EXPECT_EQ(lines[0].background, QColor(247, 120, 120));
    EXPECT_EQ(lines[3].background, QColor(237, 169, 118));
    EXPECT_TRUE(planPrintLines({}).isEmpty());
}

TEST(ServicePlanDialogs, AnOdometerTextThatIsNoPositiveNumberUnticksItsCondition)
{
    TfmAddPlan d;
    d.setObjects({QStringLiteral("7: Газель, А1"), QStringLiteral("8: ЗИЛ")});
    d.resetForAdd(kToday);
    d.cbObjects->setCurrentIndex(1);
    // With an object and a description set, the odometer text is what is left for the handler to
    // refuse in the loop below.
    d.Memo->setPlainText(QStringLiteral("ТО-1"));
    for (const char* text : {"абв", "0", ""}) {
        // A refused click unticks the box and disables the field, so every round has to tick it
        // again before its text is put to the test.
        d.chKm->setChecked(true);
        d.edKm->setText(QString::fromUtf8(text));
        EXPECT_FALSE(d.TeButton151Click()) << text;
        EXPECT_FALSE(d.chKm->isChecked()) << text;
        EXPECT_FALSE(d.edKm->isEnabled()) << text;
    }
    d.chKm->setChecked(true);
    d.edKm->setText(QStringLiteral("15000"));
    EXPECT_TRUE(d.TeButton151Click());
    const PlanItem v = d.value();
    // Index 1 selects the second entry, and the id 8 comes from the number before its colon, not
    // from the index.
    EXPECT_EQ(v.idObj, 8);
    EXPECT_EQ(v.conditions, 1);
    EXPECT_EQ(v.distances, 15000);
    // No description: refused silently.
    d.Memo->clear();
    EXPECT_FALSE(d.TeButton151Click());
}

TEST(ServicePlanDialogs, CompletionMustBeLaterThanTheTimeAdded)
{
    TfmPlanComplete d;
    PlanItem p = item(3, 15000, kToday + 1);
    p.times = kNow;
    d.setup(p, QStringLiteral("7: \"Газель\" (А1)"), 14999.6, kNow);
    // The reading of 14999.6 is offered rounded to whole kilometres.
    EXPECT_EQ(d.edProbeg->text(), QStringLiteral("15000"));
    EXPECT_TRUE(d.chKm->isChecked());
    EXPECT_TRUE(d.chDate->isChecked());
    EXPECT_FALSE(d.TeButton151Click());  // the same moment
    d.tmComplete->setTime(d.tmComplete->time().addSecs(-60));
    EXPECT_FALSE(d.TeButton151Click());
    // One minute back and two forward leave the time one minute after the plan was added. The
    // equal and the earlier time were both refused, so the comparison is strict.
    d.tmComplete->setTime(d.tmComplete->time().addSecs(120));
    EXPECT_TRUE(d.TeButton151Click());
    EXPECT_GT(d.completion(), kNow);
}

}  // namespace
}  // namespace corvane
