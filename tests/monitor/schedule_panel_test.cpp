// The schedule panel's commands on the private server with the questions
// answered by the test: new, edit and delete by row id, the point and stop
// commands, the bookmark drop, copy and paste of a stop list, the commands
// without a selected schedule; and the dialogs' own rules.
#include "data/write_waits.h"
#include "monitor/schedule_drop.h"
#include "monitor/windows/schedule_panel.h"
#include "monitor/windows/tfmaddschedule.h"
#include "monitor/windows/tfmschedulepoints.h"
#include "shell/database_connection.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/table_lock.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>

namespace corvane {
namespace CORVANE_TU {

// Plays the main window for the panel: it counts the calls of lock_schedule, collects the status
// lines and holds the current map point. New points take their coordinates from lon and lat, so a
// test steers them by setting these two.
struct Host : ScheduleHost {
    int locks = 0;
    double lon = 37.5;
    double lat = 55.25;
    QStringList lines;
    void lock_schedule() override { ++locks; }
    double curLon() override { return lon; }
    double curLat() override { return lat; }
    // Moves the current point as well, which lets a test see from lon and lat that the panel asked
    // for a place to be shown.
    void showOnMap(double x, double y) override
    {
        lon = x;
        lat = y;
    }
    void statusLine(const QString& text) override { lines << text; }
    // SetUp fills params before the panel is built, so the panel works on the fixture's database.
    ConnectionParams scheduleConnection() override { return params; }
    ConnectionParams params;
};

// Answers with the values set here; records what it was shown.
struct Ask : ScheduleAsk {
    // Counts the questions of every kind, the group window included; 0 proves that a command
    // stopped before asking.
    int asked = 0;
    bool answer = true;
    QString name = QStringLiteral("Новое");
    std::optional<qint32> group;  // the group chosen; the one shown when unset
    ScheduleRow shownRow;
    SchedulePoint shownPoint;
    bool askSchedule(ScheduleRow& row, const QVector<ScheduleGroup>&) override
    {
        ++asked;
        // Copied before the answer is written into the row, so it keeps what the panel offered:
        // the defaults for a new schedule, the stored values for an edit.
        shownRow = row;
        row.name = name;
        if (group)
            row.idGroup = *group;
        return answer;
    }
    // The point takes the name set here only when resetName is true. Otherwise it keeps the name
    // it came with, as a dropped bookmark must.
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

// A store told to fail between writing its new rows and deleting the old
// (the panel's writes make theirs on their worker; they share the switch).
struct FaultyStore : ScheduleStore {
    // Without a switch passed in, the store gets one of its own, set to false, so fail_ can be
    // read without a null check.
    FaultyStore(const DatabaseConnection& db, std::shared_ptr<std::atomic<bool>> fail = nullptr)
        : ScheduleStore(db), fail_(fail ? std::move(fail) : std::make_shared<std::atomic<bool>>(false))
    {
    }
    // Reads the switch at the moment of the write, so setting it also affects stores made earlier.
    // It is atomic because the test sets it on its own thread while a worker may read it.
    bool faultAfterWrite() override { return *fail_; }
    std::shared_ptr<std::atomic<bool>> fail_;
};

// Each test works on two sides of one database: store writes and reads directly on the test's
// connection, and the panel goes through its commands. A change made through store is unknown to
// the panel until refresh. The panel's work ends on workers, so settle has to follow a command
// before its result is checked.
class SchedulePanelTest : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function. Without this check
        // the code below would go on with a database that is not there.
        if (HasFatalFailure())
            return;
        conn = std::make_unique<NamedConnection>(db());
        store = std::make_unique<FaultyStore>(*conn, failAfterWrite);
        host.params = params();
        panel = std::make_unique<SchedulePanel>(host);
        panel->setAsk(&ask);
        // The switch is captured by value as a shared pointer, so a store made on a worker does
        // not depend on the fixture to keep it alive.
        panel->setStoreMaker([fail = failAfterWrite](const DatabaseConnection& db) {
            return std::make_unique<FaultyStore>(db, fail);
        });
    }
    // Returns the new row's id, which is how the tests tell apart schedules that share a name.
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
    // The commands write and the lists are read on workers: waits until the
    // writes have landed and the lists are filled.
    void settle()
    {
        // Both are waited for together, because a finished write is followed by reading the list
        // again. A timeout fails the test but returns only from this helper.
        ASSERT_TRUE(test::runEventsUntil([&] { return !panel->isWriting() && !panel->isReading(); }));
    }
    void refresh()
    {
        panel->refresh_schedule();
        settle();
    }
    // Takes the row's place in the list, not its id, so the list must be filled and its order
    // known.
    void check(QTreeWidget* list, int row)
    {
        list->topLevelItem(row)->setCheckState(0, Qt::Checked);
    }

    Host host;
    Ask ask;
    std::shared_ptr<std::atomic<bool>> failAfterWrite = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<NamedConnection> conn;  // outlives the stores that keep it
    std::unique_ptr<FaultyStore> store;
    // Declared last and so destroyed first, while the host and the ask object it was given are
    // still alive.
    std::unique_ptr<SchedulePanel> panel;
};

// The panel offers its defaults, which shownRow keeps, and the answer then changes name and group.
// The stored row must carry the chosen group, and the list shows that group's name in its second
// column.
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

// Two rows with the same name and group differ by id alone, so an edit that looked up its row by
// name could change the wrong one.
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
    // ask.group is unset here, so the row keeps the group it was offered with, and that group must
    // come through the edit unchanged.
    EXPECT_EQ(ask.shownRow.idGroup, g);
    EXPECT_EQ(store->schedule(a)->name, QStringLiteral("Одно"));
    EXPECT_EQ(store->schedule(b)->name, QStringLiteral("Другое"));
    EXPECT_EQ(store->schedule(b)->idGroup, g);
    // The list has been read again after the edit, and the selection must still be on the same id.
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
    // Deleted behind the panel's back: its list still shows the row and has it selected.
    ASSERT_TRUE(store->deleteSchedule(a));
    panel->btEditScheduleClick();
    settle();
    // The command has to find the row gone before it asks, or the user would fill in a dialog for
    // nothing.
    EXPECT_EQ(ask.asked, 0);
    EXPECT_EQ(host.lines.size(), 1);
    EXPECT_EQ(panel->lvSched->topLevelItemCount(), 0);
}

// The first click comes with nothing checked and must delete nothing. Then rows 0 and 2, A and C,
// are checked, which leaves B.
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

// Tag 2 inverts, 1 clears and 0 checks all. With B checked, inverting leaves A and C, hence 2;
// then come 0 and 3.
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
    // Gives the schedule a stop, so that a wrong deletion or paste would change the count checked
    // at the end.
    ASSERT_TRUE(store->appendStop(a, ScheduleStop{0, "s", 1, 2}));
    refresh();
    // Done after the refresh, so no row is current whatever the refresh selected.
    panel->lvSched->setCurrentItem(nullptr);
    // The commands share one signature, so they can be run from a list of member pointers. They
    // follow one another without settling, and one settle at the end collects whatever they might
    // have started.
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

// The clipboard outlives a change of selection and a paste: one copy serves both the paste into
// the other schedule and the one back into its source.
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
    // Pasting a schedule into itself must add the stops it had at the start, so A, B becomes A, B,
    // A, B.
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
    // Compared as floats, so that rounding of the coordinates in storage does not fail the test.
    EXPECT_FLOAT_EQ(float(store->points(s)[0].lon), 37.5f);
    EXPECT_FLOAT_EQ(float(store->points(s)[0].lat), 55.25f);
    // The id is read from the store just before use, since an insert writes rows anew and an id
    // noted earlier may no longer exist.
    panel->selectRow(panel->lvSchedPoints, store->points(s)[1].id);
    ask.name = QStringLiteral("N");
    panel->itInsertPrevClick();
    settle();
    EXPECT_EQ(rows(panel->lvSchedPoints), (QStringList{"A", "N", "B"}));

    // A failure after the new rows: the list stays and a line says why.
    *failAfterWrite = true;
    panel->selectRow(panel->lvSchedPoints, store->points(s)[0].id);
    // The store fails after its new rows are written and before the old ones are deleted. Neither
    // a second N nor doubled points may remain, so the whole write has to be undone.
    panel->itInsertPrevClick();
    settle();
    EXPECT_EQ(rows(panel->lvSchedPoints), (QStringList{"A", "N", "B"}));
    EXPECT_EQ(host.lines.size(), 1);
}

// The name in quotation marks must arrive unchanged. The ask object's own name differs, so the
// result also shows that the panel did not ask for the name to be reset.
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

// The commands' writes with their table held by another workstation (a read
// lock: the panel's own reads go on, writes wait): the command comes back at
// once and the window keeps turning, the status bar's notice names the table
// while the write waits and goes when it lands; then the row is stored, the
// list shows it and nothing was said to have failed.
TEST_F(SchedulePanelTest, AWriteOnAHeldTableWaitsOffTheWindowIsToldAndLandsWhenTheTableIsFree)
{
    WriteWaits waits;
    // The timer fires only while the event loop runs, so its ticks show whether the window was
    // still being served.
    QTimer tick;
    int ticks = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(20);
    // The helpers and cases below capture this by reference, so they follow the schedule that the
    // loop creates for each case.
    qint64 s = 0;
    auto pointNames = [&] {
        QStringList out;
        for (const SchedulePoint& p : store->points(s))
            out << p.name;
        return out;
    };
    auto stopNames = [&] {
        QStringList out;
        for (const ScheduleStop& st : store->stops(s))
            out << st.name;
        return out;
    };
    auto scheduleNames = [&] {
        QStringList out;
        for (const ScheduleRow& r : store->schedules())
            out << r.name;
        return out;
    };
    // Looks the id up by position when a case runs; the ids do not exist yet when the table of
    // cases is built.
    auto pointId = [&](int row) { return store->points(s)[row].id; };
    auto stopId = [&](int row) { return store->stops(s)[row].id; };
    struct Case {
        const char* command;
        const char* table;
        std::function<void()> run;  // after the schedule s is selected
        std::function<bool()> stored;
        QTreeWidget* list;
        std::function<QStringList()> names;  // what the list shows once it is read again
    };
    const Case cases[] = {
        {"new schedule", "schedule", [&] { ask.name = QStringLiteral("Новое"); panel->btNewScheduleClick(); },
         [&] { return scheduleNames().contains(QStringLiteral("Новое")); }, panel->lvSched, scheduleNames},
        {"edit schedule", "schedule", [&] { ask.name = QStringLiteral("Другое"); panel->btEditScheduleClick(); },
         [&] { return store->schedule(s) && store->schedule(s)->name == QStringLiteral("Другое"); }, panel->lvSched,
         scheduleNames},
        {"delete schedules", "schedule", [&] { check(panel->lvSched, int(scheduleNames().indexOf(QString::number(s))));
                                               panel->btDelScheduleClick(); },
         [&] { return !store->schedule(s); }, panel->lvSched, scheduleNames},
        {"append point", "schedule_points", [&] { ask.name = QStringLiteral("N"); panel->itInsertEndClick(); },
         [&] { return pointNames() == QStringList{"A", "B", "N"}; }, panel->lvSchedPoints, pointNames},
        {"insert point", "schedule_points",
         [&] {
             ask.name = QStringLiteral("N");
             panel->selectRow(panel->lvSchedPoints, pointId(1));
             panel->itInsertPrevClick();
         },
         [&] { return pointNames() == QStringList{"A", "N", "B"}; }, panel->lvSchedPoints, pointNames},
        {"edit point", "schedule_points",
         [&] {
             // An edited point takes the current map position, so moving the host's longitude is
             // what the stored row is checked for.
             host.lon = 40.5;
             panel->selectRow(panel->lvSchedPoints, pointId(0));
             panel->btEditPointScheduleClick();
         },
         [&] { return std::abs(store->points(s)[0].lon - 40.5) < 1e-4; }, panel->lvSchedPoints, pointNames},
        {"delete points", "schedule_points", [&] { check(panel->lvSchedPoints, 0); panel->btDelPointScheduleClick(); },
         [&] { return pointNames() == QStringList{"B"}; }, panel->lvSchedPoints, pointNames},
        {"append stop", "schedule_inter", [&] { ask.name = QStringLiteral("N"); panel->MenuItem1Click(); },
         [&] { return stopNames() == QStringList{"X", "Y", "N"}; }, panel->lvsPoints, stopNames},
        {"insert stop", "schedule_inter",
         [&] {
             ask.name = QStringLiteral("N");
             panel->selectRow(panel->lvsPoints, stopId(1));
             panel->MenuItem2Click();
         },
         [&] { return stopNames() == QStringList{"X", "N", "Y"}; }, panel->lvsPoints, stopNames},
        {"edit stop", "schedule_inter",
         [&] {
             ask.name = QStringLiteral("Z");
             panel->selectRow(panel->lvsPoints, stopId(0));
             panel->AdvGlowButton50Click();
         },
         [&] { return stopNames() == QStringList{"Z", "Y"}; }, panel->lvsPoints, stopNames},
        {"delete stops", "schedule_inter", [&] { check(panel->lvsPoints, 0); panel->AdvGlowButton51Click(); },
         [&] { return stopNames() == QStringList{"Y"}; }, panel->lvsPoints, stopNames},
        {"paste stops", "schedule_inter", [&] { panel->btCopyInterClick(); panel->btPasteInterClick(); },
         [&] { return stopNames() == QStringList{"X", "Y", "X", "Y"}; }, panel->lvsPoints, stopNames},
    };
    // Each round prepares its rows, takes the lock, runs the command and checks that it waits;
    // then it frees the table and checks the result. Schedules of earlier rounds stay in the
    // table, so checks go by the id in s or by a telling name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // A schedule of its own, named by its id, with two points and two stops.
        s = add(QStringLiteral("s"));
        // The id is known only after the insert, so the name is set in a second step. A name that
        // equals the id is unique, which lets the delete case find its row among the schedules
        // left by earlier rounds.
        ScheduleRow named = *store->schedule(s);
        named.name = QString::number(s);
        ASSERT_TRUE(store->updateSchedule(named));
        for (const char* n : {"A", "B"})
            ASSERT_TRUE(store->appendPoint(s, SchedulePoint{0, n, 1, 2, QTime(8, 0), false}));
        for (const char* n : {"X", "Y"})
            ASSERT_TRUE(store->appendStop(s, ScheduleStop{0, n, 1, 2}));
        refresh();
        panel->selectSchedule(s);
        settle();
        // Drops lines from the preparation, so the check at the end of the round sees those of
        // this command alone.
        host.lines.clear();

        // Taken after the preparation, since those writes go through another connection and would
        // wait for the table too. The cap bounds how long a hang can last.
        test::TableLock lock(params(), QStringLiteral("LOCK TABLES %1 READ").arg(QLatin1String(c.table)),
                             testCapMs(kHangCapMs));
        ASSERT_TRUE(lock.locked());
        ticks = 0;
        c.run();
        // Still held right after the command came back, so the command cannot have waited for the
        // table to come free.
        EXPECT_TRUE(lock.held()) << "the command waited for the table";
        // The write starts on a worker, so its notice may come a moment later and needs the event
        // loop to run.
        ASSERT_TRUE(test::runEventsUntil([&] { return !waits.tables().isEmpty(); }));
        EXPECT_EQ(waits.tables(), QStringList{QString::fromLatin1(c.table)});
        EXPECT_TRUE(lock.held());
        EXPECT_GT(ticks, 0) << "the window turned while the write waited";
        // Not landed (the table is not read meanwhile: a read queues behind
        // the waiting write).
        EXPECT_TRUE(panel->isWriting());

        lock.release();
        // First the write and the reading of the list have to end, then the notice is waited for
        // on its own, because it need not vanish at the same moment.
        settle();
        ASSERT_TRUE(test::runEventsUntil([&] { return waits.tables().isEmpty(); }));
        EXPECT_TRUE(c.stored());
        // The list is compared with what the store reads now, so a list that was not read again
        // after the write fails here.
        EXPECT_EQ(rows(c.list), c.names());
        EXPECT_EQ(host.lines, QStringList());
    }
}

// A write that fails is said in the status line once it has come back, and
// the list is read again (it shows what is stored).
TEST_F(SchedulePanelTest, AWriteThatFailsIsSaidAndTheListIsReadAgain)
{
    const qint64 s = add(QStringLiteral("s"));
    refresh();
    panel->selectSchedule(s);
    settle();
    // The table goes after the schedule is selected and its lists are read, so the first error
    // comes from the command itself.
    ASSERT_TRUE(QSqlQuery(db()).exec(QStringLiteral("DROP TABLE schedule_inter")));
    panel->MenuItem1Click();
    settle();
    ASSERT_EQ(host.lines.size(), 2);  // the write, then the list's read
    // The line has to say which action failed and also pass on the database's message, recognised
    // here by the table's name.
    EXPECT_TRUE(host.lines[0].startsWith(QStringLiteral("Остановка не добавлена: "))) << host.lines[0].toStdString();
    EXPECT_TRUE(host.lines[0].contains(QStringLiteral("schedule_inter"))) << host.lines[0].toStdString();
    EXPECT_EQ(panel->lvsPoints->topLevelItemCount(), 0);
}

TEST(ScheduleDrop, OnlyOneLeafBookmarkFromTheTreeIsTaken)
{
    QObject tree;
    QObject other;
    // Returns the mime data as a unique_ptr. The temporary lives to the end of the full
    // expression, so the pointer from get() stays valid during the call it is passed to.
    auto mime = [](const BookmarkDrag& b) {
        auto* m = new QMimeData;
        m->setData(QString::fromLatin1(kBookmarkMimeType), encodeBookmarkDrag(b));
        return std::unique_ptr<QMimeData>(m);
    };
    const BookmarkDrag leaf{3, QStringLiteral("x"), 1, 2, false};
    EXPECT_TRUE(acceptedBookmarkDrop(mime(leaf).get(), &tree, &tree));
    EXPECT_FALSE(acceptedBookmarkDrop(mime(leaf).get(), &other, &tree));
    // Qt gives a null source for a drag that comes from another application.
    EXPECT_FALSE(acceptedBookmarkDrop(mime(leaf).get(), nullptr, &tree));
    // The last field marks a group, and a group is refused even when it comes from the right tree.
    // The two cases below show that an id of 0 or less is refused as well.
    EXPECT_FALSE(acceptedBookmarkDrop(mime({3, QStringLiteral("g"), 1, 2, true}).get(), &tree, &tree));
    EXPECT_FALSE(acceptedBookmarkDrop(mime({0, QStringLiteral("z"), 1, 2, false}).get(), &tree, &tree));
    EXPECT_FALSE(acceptedBookmarkDrop(mime({-4, QStringLiteral("n"), 1, 2, false}).get(), &tree, &tree));
    QMimeData text;
    text.setText(QStringLiteral("x"));
    // The source is right, but the data lacks the bookmark format, so there is nothing to decode.
    EXPECT_FALSE(acceptedBookmarkDrop(&text, &tree, &tree));
}

TEST(ScheduleDialogs, AnEmptyNameKeepsTheDialogOpenAndSpinsClamp)
{
    TfmAddSchedule dialog;
    dialog.show();
    dialog.edName->clear();
    dialog.findChild<QPushButton*>(QStringLiteral("btOk"))->click();
    EXPECT_TRUE(dialog.isVisible());
    // No result has been set, so the dialog was neither accepted nor rejected by the click.
    EXPECT_EQ(dialog.result(), 0);
    // QSpinBox pulls a value outside its range to the nearest bound. 9000 becomes 7199, one second
    // short of two hours, 0 becomes 1, and 200000 becomes 100000.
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
    // The digits after the sixth are cut, not rounded: rounding would give 37.123457 and
    // -56.000000.
    point.showPosition(37.1234569, -55.9999999);
    EXPECT_EQ(point.edLon->text(), QStringLiteral("37.123456"));
    EXPECT_EQ(point.edLat->text(), QStringLiteral("-55.999999"));
    EXPECT_TRUE(point.edLon->isReadOnly());
    point.show();
    point.edName->clear();
    // Calls the OK handler directly; with an empty name it must leave this dialog open too.
    point.ok_press();
    EXPECT_TRUE(point.isVisible());
}

}  // namespace
}  // namespace corvane
