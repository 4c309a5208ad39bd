// The date list of putting on for a period: a date dragged from the
// calendar lands in the sorted list once; the list takes drops from the
// calendar only.
#include "monitor/schedule_run_plan.h"
#include "monitor/windows/tfmsperiod.h"

#include <QCalendarWidget>
#include <QListWidget>
#include <QMimeData>
#include <QTableView>
#include <QWidget>
#include <QApplication>
#include <QDropEvent>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

QStringList items(const TfmSPeriod& d)
{
    QStringList out;
    for (int i = 0; i < d.lbList->count(); ++i)
        out << d.lbList->item(i)->text();
    return out;
}

TEST(SchedulePeriodDialog, TheListTakesDropsFromTheCalendarAndItsPartsOnly)
{
    TfmSPeriod d;
    QWidget stranger;
    auto* days = d.cal->findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    EXPECT_TRUE(d.acceptsDropFrom(d.cal));
    EXPECT_TRUE(d.acceptsDropFrom(days->viewport()));
    EXPECT_FALSE(d.acceptsDropFrom(d.lbList));
    EXPECT_FALSE(d.acceptsDropFrom(&stranger));
    EXPECT_FALSE(d.acceptsDropFrom(nullptr));
}

TEST(SchedulePeriodDialog, ADroppedDateIsAddedSortedAndOnlyOnce)
{
    TfmSPeriod d;
    d.cal->setSelectedDate(QDate(2024, 3, 7));
    d.dropOnList();
    d.cal->setSelectedDate(QDate(2024, 3, 5));
    d.dropOnList();
    d.dropOnList();  // the same date again
    EXPECT_EQ(items(d), (QStringList{dateItemText(QDate(2024, 3, 5)), dateItemText(QDate(2024, 3, 7))}));
    EXPECT_EQ(d.dates(), (QVector<QDate>{QDate(2024, 3, 5), QDate(2024, 3, 7)}));
}

// A drop that does not come from a drag of the calendar (here: no drag
// source at all) is refused and adds nothing.
TEST(SchedulePeriodDialog, ADropFromElsewhereAddsNothing)
{
    TfmSPeriod d;
    d.cal->setSelectedDate(QDate(2024, 3, 7));
    QMimeData mime;
    mime.setData(TfmSPeriod::dateMimeType(), QByteArrayLiteral("2024-03-07"));
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(d.lbList->viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(d.lbList->count(), 0);
}

}  // namespace
}  // namespace corvane
