// The schedule panel's commands on the private server with the questions
// answered by the test: new, edit and delete by row id, the point and stop
// commands, the bookmark drop, copy and paste of a stop list, the commands
// without a selected schedule; and the dialogs' own rules.
#include "monitor/schedule_drop.h"
#include "monitor/windows/schedule_panel.h"
#include "monitor/windows/tfmaddschedule.h"
#include "monitor/windows/tfmschedulepoints.h"
#include "shell/database_connection.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

namespace corvane {
namespace CORVANE_TU {

struct Host : ScheduleHost {
    int locks = 0;
    double lon = 37.5;
    double lat = 55.25;
    QStringList lines;
    void lock_schedule() override { ++locks; }
    double curLon() override { return lon; }
    double curLat() override { return lat; }
    void showOnMap(double x, double y) override
    {
        lon = x;
        lat = y;
    }
    void statusLine(const QString& text) override { lines << text; }
    ConnectionParams scheduleConnection() override { return params; }
    ConnectionParams params;
};

// Answers with the values set here; records what it was shown.
struct Ask : ScheduleAsk {
    int asked = 0;
    bool answer = true;
    QString name = QStringLiteral("Новое");
    std::optional<qint32> group;  // the group chosen; the one shown when unset
    ScheduleRow shownRow;
    SchedulePoint shownPoint;
    bool askSchedule(ScheduleRow& row, const QVector<ScheduleGroup>&) override
    {
        ++asked;
        shownRow = row;
        row.name = name;
        if (group)
            row.idGroup = *group;
        return answer;
    }
    bool askPoint(SchedulePoint& p, bool resetName, double, double) override
    {
        ++asked;
        shownPoint = p;
        if (resetName || name != QStringLiteral("keep"))
            p.name = resetName ? name : p.name;
        return answer;
    }
    bool askStop(ScheduleStop& s, double, double) override
    {
        ++asked;
        s.name = name;
        return answer;
    }
    void showGroups() override { ++asked; }
};

// A store told to fail between writing its new rows and deleting the old.
struct FaultyStore : ScheduleStore {
    using ScheduleStore::ScheduleStore;
    bool faultAfterWrite() override { return failAfterWrite; }
    bool failAfterWrite = false;
};

class SchedulePanelTest : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        conn = std::make_unique<NamedConnection>(db());
        store = std::make_unique<FaultyStore>(*conn);
        host.params = params();
        panel = std::make_unique<SchedulePanel>(*store, host);
        panel->setAsk(&ask);
    }
    qint64 add(const QString& name, qint32 group = 1)
    {
        ScheduleRow r;
        r.name = name;
        r.idGroup = group;
        return store->addSchedule(r);
    }
    QStringList rows(QTreeWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0);
        return out;
    }
    // The lists are read on a worker: waits until they are filled.
    void settle() { ASSERT_TRUE(test::runEventsUntil([&] { return !panel->isReading(); })); }
    void refresh()
    {
        panel->refresh_schedule();
        settle();
    }
    void check(QTreeWidget* list, int row)
    {
        list->topLevelItem(row)->setCheckState(0, Qt::Checked);
    }

    Host host;
    Ask ask;
    std::unique_ptr<NamedConnection> conn;  // outlives the stores that keep it
    std::unique_ptr<FaultyStore> store;
    std::unique_ptr<SchedulePanel> panel;
};

TEST_F(SchedulePanelTest, NewTakesTheDefaultsAndTheChosenGroup)
{
    const qint32 g = store->addGroup(QStringLiteral("Вторая"));
    ask.group = g;
    refresh();
    panel->btNewScheduleClick();
    settle();
    EXPECT_EQ(host.locks, 1);
    EXPECT_EQ(ask.shownRow.interval1, 300);
    EXPECT_EQ(ask.shownRow.interval2, 900);
    EXPECT_EQ(ask.shownRow.planFuel, 10);
    ASSERT_EQ(store->schedules().size(), 1);
    EXPECT_EQ(store->schedules()[0].idGroup, g);
    EXPECT_EQ(rows(panel->lvSched), QStringList{QStringLiteral("Новое")});
    EXPECT_EQ(panel->lvSched->topLevelItem(0)->text(1), QStringLiteral("Вторая"));
    // "все" first in the completed runs' filter, then the names.
    ASSERT_EQ(panel->cbSched->count(), 2);
    EXPECT_EQ(panel->cbSched->itemText(0), QStringLiteral("все"));
}

TEST_F(SchedulePanelTest, EditShowsTheStoredGroupAndChangesOnlyTheClickedRowOfTwoWithOneName)
{
    const qint32 g = store->addGroup(QStringLiteral("Вторая"));
    const qint64 a = add(QStringLiteral("Одно"), g);
    const qint64 b = add(QStringLiteral("Одно"), g);
    refresh();
    panel->selectSchedule(b);
    settle();
    ask.name = QStringLiteral("Другое");
    panel->btEditScheduleClick();
    settle();
    EXPECT_EQ(ask.shownRow.idGroup, g);
    EXPECT_EQ(store->schedule(a)->name, QStringLiteral("Одно"));
    EXPECT_EQ(store->schedule(b)->name, QStringLiteral("Другое"));
    EXPECT_EQ(store->schedule(b)->idGroup, g);
    EXPECT_EQ(panel->selectedSchedule(), b);

    // The dialog itself preselects the stored group.
    TfmAddSchedule dialog;
    dialog.load(*store->schedule(b), store->groups());
    EXPECT_EQ(dialog.cbGroup->currentData().toInt(), g);
    EXPECT_EQ(dialog.values().idGroup, g);
}

TEST_F(SchedulePanelTest, ARowDeletedElsewhereIsRefreshedAwayWithAStatusLine)
{
    const qint64 a = add(QStringLiteral("A"));
    refresh();
    panel->selectSchedule(a);
    settle();
    ASSERT_TRUE(store->deleteSchedule(a));
    panel->btEditScheduleClick();
    settle();
    EXPECT_EQ(ask.asked, 0);
    EXPECT_EQ(host.lines.size(), 1);
    EXPECT_EQ(panel->lvSched->topLevelItemCount(), 0);
}

TEST_F(SchedulePanelTest, DeleteRemovesTheCheckedRowsOnly)
{
    add(QStringLiteral("A"));
    const qint64 b = add(QStringLiteral("B"));
    add(QStringLiteral("C"));
    refresh();
    panel->btDelScheduleClick();  // none checked
    settle();
    EXPECT_EQ(store->schedules().size(), 3);
    check(panel->lvSched, 0);
    check(panel->lvSched, 2);
    panel->btDelScheduleClick();
    settle();
    ASSERT_EQ(store->schedules().size(), 1);
    EXPECT_EQ(store->schedules()[0].id, b);
    EXPECT_EQ(rows(panel->lvSched), QStringList{"B"});
}

TEST_F(SchedulePanelTest, CheckCommandsByTag)
{
    for (const char* n : {"A", "B", "C"})
        add(n);
    refresh();
    check(panel->lvSched, 1);
    SchedulePanel::setChecks(panel->lvSched, 2);
    EXPECT_EQ(SchedulePanel::checkedIds(panel->lvSched).size(), 2);
    SchedulePanel::setChecks(panel->lvSched, 1);
    EXPECT_TRUE(SchedulePanel::checkedIds(panel->lvSched).isEmpty());
    SchedulePanel::setChecks(panel->lvSched, 0);
    EXPECT_EQ(SchedulePanel::checkedIds(panel->lvSched).size(), 3);
}

TEST_F(SchedulePanelTest, EveryCommandWithoutASelectedScheduleDoesNothing)
{
    const qint64 a = add(QStringLiteral("A"));
    ASSERT_TRUE(store->appendStop(a, ScheduleStop{0, "s", 1, 2}));
    refresh();
    panel->lvSched->setCurrentItem(nullptr);
    for (auto command : {&SchedulePanel::btEditScheduleClick, &SchedulePanel::itInsertEndClick,
                         &SchedulePanel::itInsertPrevClick, &SchedulePanel::btEditPointScheduleClick,
                         &SchedulePanel::btDelPointScheduleClick, &SchedulePanel::btViewPointClick,
                         &SchedulePanel::MenuItem1Click, &SchedulePanel::MenuItem2Click,
                         &SchedulePanel::AdvGlowButton50Click, &SchedulePanel::AdvGlowButton51Click,
                         &SchedulePanel::AdvGlowButton55Click, &SchedulePanel::btCopyInterClick,
                         &SchedulePanel::btPasteInterClick})
        (panel.get()->*command)();
    panel->dropBookmark(BookmarkDrag{5, QStringLiteral("b"), 1, 2, false});
    settle();
    EXPECT_EQ(ask.asked, 0);
    EXPECT_EQ(host.locks, 0);
    EXPECT_EQ(panel->interClipboardSchedule(), -1);  // the copy clears it
    EXPECT_EQ(store->points(a).size(), 0);
    EXPECT_EQ(store->stops(a).size(), 1);
}

TEST_F(SchedulePanelTest, CopyThenPasteAppendsAndPasteBeforeACopyAddsNothing)
{
    const qint64 from = add(QStringLiteral("from"));
    const qint64 to = add(QStringLiteral("to"));
    for (const char* n : {"A", "B"})
        ASSERT_TRUE(store->appendStop(from, ScheduleStop{0, n, 1, 2}));
    ASSERT_TRUE(store->appendStop(to, ScheduleStop{0, "X", 1, 2}));
    refresh();
    panel->selectSchedule(to);
    settle();
    panel->btPasteInterClick();
    settle();
    EXPECT_EQ(rows(panel->lvsPoints), QStringList{"X"});
    panel->selectSchedule(from);
    settle();
    panel->btCopyInterClick();
    panel->selectSchedule(to);
    settle();
    panel->btPasteInterClick();
    settle();
    EXPECT_EQ(rows(panel->lvsPoints), (QStringList{"X", "A", "B"}));
    panel->selectSchedule(from);
    settle();
    panel->btPasteInterClick();
    settle();
    EXPECT_EQ(rows(panel->lvsPoints), (QStringList{"A", "B", "A", "B"}));
}

TEST_F(SchedulePanelTest, PointsAreAddedAtTheCurrentPointAndInsertedBeforeTheSelectedOne)
{
    const qint64 s = add(QStringLiteral("s"));
    refresh();
    panel->selectSchedule(s);
    settle();
    for (const char* n : {"A", "B"}) {
        ask.name = n;
        panel->itInsertEndClick();
        settle();
    }
    EXPECT_EQ(rows(panel->lvSchedPoints), (QStringList{"A", "B"}));
    EXPECT_FLOAT_EQ(float(store->points(s)[0].lon), 37.5f);
    EXPECT_FLOAT_EQ(float(store->points(s)[0].lat), 55.25f);
    panel->selectRow(panel->lvSchedPoints, store->points(s)[1].id);
    ask.name = QStringLiteral("N");
    panel->itInsertPrevClick();
    settle();
    EXPECT_EQ(rows(panel->lvSchedPoints), (QStringList{"A", "N", "B"}));

    // A failure after the new rows: the list stays and a line says why.
    store->failAfterWrite = true;
    panel->selectRow(panel->lvSchedPoints, store->points(s)[0].id);
    panel->itInsertPrevClick();
    settle();
    EXPECT_EQ(rows(panel->lvSchedPoints), (QStringList{"A", "N", "B"}));
    EXPECT_EQ(host.lines.size(), 1);
}

TEST_F(SchedulePanelTest, ABookmarkLeafDropAddsAPointAtItsPositionWithItsName)
{
    const qint64 s = add(QStringLiteral("s"));
    refresh();
    panel->selectSchedule(s);
    settle();
    panel->dropBookmark(BookmarkDrag{7, QStringLiteral("Склад \"1\""), 30.5, 60.25, false});
    settle();
    const QVector<SchedulePoint> got = store->points(s);
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].name, QStringLiteral("Склад \"1\""));
    EXPECT_FLOAT_EQ(float(got[0].lon), 30.5f);
    EXPECT_FLOAT_EQ(float(got[0].lat), 60.25f);
    EXPECT_EQ(host.lon, 30.5);  // the current point moved there
}

TEST(ScheduleDrop, OnlyOneLeafBookmarkFromTheTreeIsTaken)
{
    QObject tree;
    QObject other;
    auto mime = [](const BookmarkDrag& b) {
        auto* m = new QMimeData;
        m->setData(QString::fromLatin1(kBookmarkMimeType), encodeBookmarkDrag(b));
        return std::unique_ptr<QMimeData>(m);
    };
    const BookmarkDrag leaf{3, QStringLiteral("x"), 1, 2, false};
    EXPECT_TRUE(acceptedBookmarkDrop(mime(leaf).get(), &tree, &tree));
    EXPECT_FALSE(acceptedBookmarkDrop(mime(leaf).get(), &other, &tree));
    EXPECT_FALSE(acceptedBookmarkDrop(mime(leaf).get(), nullptr, &tree));
    EXPECT_FALSE(acceptedBookmarkDrop(mime({3, QStringLiteral("g"), 1, 2, true}).get(), &tree, &tree));
    EXPECT_FALSE(acceptedBookmarkDrop(mime({0, QStringLiteral("z"), 1, 2, false}).get(), &tree, &tree));
    EXPECT_FALSE(acceptedBookmarkDrop(mime({-4, QStringLiteral("n"), 1, 2, false}).get(), &tree, &tree));
    QMimeData text;
    text.setText(QStringLiteral("x"));
    EXPECT_FALSE(acceptedBookmarkDrop(&text, &tree, &tree));
}

TEST(ScheduleDialogs, AnEmptyNameKeepsTheDialogOpenAndSpinsClamp)
{
    TfmAddSchedule dialog;
    dialog.show();
    dialog.edName->clear();
    dialog.findChild<QPushButton*>(QStringLiteral("btOk"))->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    dialog.spInterval1->setValue(9000);
    dialog.spInterval2->setValue(0);
    dialog.spFuel->setValue(200000);
    EXPECT_EQ(dialog.spInterval1->value(), 7199);
    EXPECT_EQ(dialog.spInterval2->value(), 1);
    EXPECT_EQ(dialog.spFuel->value(), 100000);
    dialog.edName->setText(QStringLiteral("a"));
    dialog.findChild<QPushButton*>(QStringLiteral("btOk"))->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    TfmSchedulePoints point;
    point.showPosition(37.1234569, -55.9999999);
    EXPECT_EQ(point.edLon->text(), QStringLiteral("37.123456"));
    EXPECT_EQ(point.edLat->text(), QStringLiteral("-55.999999"));
    EXPECT_TRUE(point.edLon->isReadOnly());
    point.show();
    point.edName->clear();
    point.ok_press();
    EXPECT_TRUE(point.isVisible());
}

}  // namespace
}  // namespace corvane
