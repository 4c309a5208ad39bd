// The timetables on the private server: schedules by id with their groups,
// the delete that takes runs, acknowledgements and points along, names that
// hold quoting characters, the insert-before that never loses a point, and
// pasting a stop list.
#include "monitor/schedule_store.h"
#include "shell/database_connection.h"
#include "tests/support/schema_fixture.h"

#include <QSqlQuery>

namespace corvane {
namespace CORVANE_TU {

// Drives a schedule store against a test database and reads the results back through the same
// store, or with plain SQL for the run and acknowledgement tables. The fixture builds a connection
// first and then a store on it, a variant that can be told to fail in the middle of an insert. The
// tests create their own schedules and go on with the ids the add calls return, since points,
// stops and runs hang on those ids. Two small helpers reduce a list to its names, so order, loss
// and doubling show in one comparison.
const QString kOddName = QStringLiteral("Маршрут \"7\" 'a'\\b;c");

// A store told to fail between writing its new rows and deleting the old.
struct FaultyStore : ScheduleStore {
    using ScheduleStore::ScheduleStore;
    // Read at the moment of the call, so a test can arm the fault after its ordinary rows are in
    // and disarm it later on the same store.
    bool faultAfterWrite() override { return failAfterWrite; }
    bool failAfterWrite = false;
};

class ScheduleStoreTest : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        // A fatal assertion inside the base set-up returns only from that function. Without the
        // check that follows, the connection and store would be built on a database that failed to
        // open.
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        conn = std::make_unique<NamedConnection>(db());
        store = std::make_unique<FaultyStore>(*conn);
    }

    // EXPECT does not stop the helper: a failed query marks the test failed and still returns 0,
    // as an invalid QVariant converts to 0.
    qint64 count(const QString& sql)
    {
        QSqlQuery q(db());
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString();
        return q.value(0).toLongLong();
    }
    // ASSERT needs a function returning void, and it leaves only this helper; the calling test
    // runs on.
    void exec(const QString& sql)
    {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    QStringList pointNames(qint64 sched)
    {
        QStringList out;
        for (const SchedulePoint& p : store->points(sched))
            out << p.name;
        return out;
    }
    QStringList stopNames(qint64 sched)
    {
        QStringList out;
        for (const ScheduleStop& s : store->stops(sched))
            out << s.name;
        return out;
    }
    // Minutes and seconds are fixed, so h = 6 gives 06:15:30 and a time cut to whole hours would
    // not compare equal.
    SchedulePoint point(const QString& name, double lat, double lon, int h, bool race)
    {
        SchedulePoint p;
        p.name = name;
        p.lat = lat;
        p.lon = lon;
        p.time = QTime(h, 15, 30);
        p.race = race;
        return p;
    }

    // Members are destroyed in reverse order of declaration, so store goes before conn. Swapping
    // the two lines would break that.
    std::unique_ptr<NamedConnection> conn;  // outlives the stores that keep it
    std::unique_ptr<FaultyStore> store;
};

TEST_F(ScheduleStoreTest, NewEditAndDeleteWorkOnTheRowIdAndKeepTheStoredGroup)
{
    const qint32 second = store->addGroup(QStringLiteral("Вторая"));
    ASSERT_GT(second, 0);
    ScheduleRow row;
    row.name = QStringLiteral("Один");
    row.idGroup = second;
    const qint64 a = store->addSchedule(row);
    // The same row is added twice on purpose: with equal names and groups, only the id can tell
    // the two schedules apart.
    const qint64 b = store->addSchedule(row);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, a);
    const auto stored = store->schedule(b);
    ASSERT_TRUE(stored);
    // The test set neither the intervals nor the fuel plan, so 300, 900 and 10 are defaults.
    EXPECT_EQ(stored->interval1, 300);
    EXPECT_EQ(stored->interval2, 900);
    EXPECT_EQ(stored->planFuel, 10);
    EXPECT_EQ(stored->idGroup, second);
    EXPECT_EQ(stored->groupName, QStringLiteral("Вторая"));

    // Editing the second of two schedules of one name changes only it; the
    // stored group goes back unchanged; interval2 below interval1 stays.
    ScheduleRow edit = *stored;
    edit.name = QStringLiteral("Два");
    edit.interval1 = 700;
    edit.interval2 = 100;
    ASSERT_TRUE(store->updateSchedule(edit)) << store->lastError().toStdString();
    EXPECT_EQ(store->schedule(a)->name, QStringLiteral("Один"));
    EXPECT_EQ(store->schedule(b)->name, QStringLiteral("Два"));
    EXPECT_EQ(store->schedule(b)->interval2, 100);
    EXPECT_EQ(store->schedule(b)->idGroup, second);

    // A schedule deleted elsewhere: the edit reports it.
    edit.id = 999;
    EXPECT_FALSE(store->updateSchedule(edit));
    EXPECT_FALSE(store->lastError().isEmpty());
}

// Two schedules get identical children and one is deleted, so a delete that forgot to filter by id
// would show in the counts of the other.
TEST_F(ScheduleStoreTest, DeleteTakesRunsAcknowledgementsAndPointsButKeepsStops)
{
    ScheduleRow row;
    row.name = QStringLiteral("x");
    const qint64 gone = store->addSchedule(row);
    const qint64 kept = store->addSchedule(row);
    for (qint64 s : {gone, kept}) {
        ASSERT_TRUE(store->appendPoint(s, point(QStringLiteral("p"), 1, 2, 3, false)));
        ASSERT_TRUE(store->appendStop(s, ScheduleStop{0, QStringLiteral("st"), 1, 2}));
        exec(QStringLiteral("INSERT INTO schedule_objects (id_obj, id_schedule, active) VALUES (5, %1, 1)").arg(s));
        // In this table id_schedule holds the id of a run, here the highest in schedule_objects
        // because it was just inserted, and not the id of the schedule. Acknowledgements are
        // therefore reached through the runs, and a delete has to find them while the runs can
        // still be looked up.
        exec(QStringLiteral("INSERT INTO schedule_kvit (id_schedule, id_point) VALUES (%1, 1)")
                 .arg(count(QStringLiteral("SELECT MAX(id) FROM schedule_objects"))));
    }
    ASSERT_TRUE(store->deleteSchedule(gone)) << store->lastError().toStdString();
    EXPECT_FALSE(store->schedule(gone));
    EXPECT_TRUE(store->schedule(kept));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM schedule_objects WHERE id_schedule=%1").arg(gone)), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM schedule_objects WHERE id_schedule=%1").arg(kept)), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM schedule_kvit")), 1);
    EXPECT_EQ(store->points(gone).size(), 0);
    EXPECT_EQ(store->points(kept).size(), 1);
    // Stops stay readable under the id of a schedule that is gone; adding them to the delete would
    // break this expectation.
    EXPECT_EQ(store->stops(gone).size(), 1);
}

TEST_F(ScheduleStoreTest, NamesWithQuotesBackslashesAndSemicolonsRoundTrip)
{
    ScheduleRow row;
    row.name = kOddName;
    const qint32 group = store->addGroup(kOddName);
    row.idGroup = group;
    const qint64 id = store->addSchedule(row);
    ASSERT_GT(id, 0) << store->lastError().toStdString();
    EXPECT_EQ(store->schedule(id)->name, kOddName);
    EXPECT_EQ(store->schedule(id)->groupName, kOddName);
    ASSERT_TRUE(store->appendPoint(id, point(kOddName, 1, 2, 3, false)));
    ASSERT_TRUE(store->appendStop(id, ScheduleStop{0, kOddName, 1, 2}));
    EXPECT_EQ(pointNames(id), QStringList{kOddName});
    EXPECT_EQ(stopNames(id), QStringList{kOddName});
    ASSERT_TRUE(store->renameGroup(group, kOddName + QStringLiteral("2")));
    // Relies on the group added above standing last in the list that groups() returns.
    EXPECT_EQ(store->groups().last().name, kOddName + QStringLiteral("2"));
}

TEST_F(ScheduleStoreTest, InsertBeforeKeepsEveryFieldInOrder)
{
    struct Case {
        int before;  // index into A, B, C
        QStringList expected;
    } cases[] = {
        {1, {"A", "N", "B", "C"}},
        {0, {"N", "A", "B", "C"}},
        {2, {"A", "B", "N", "C"}},
    };
    for (const Case& c : cases) {
        ScheduleRow row;
        row.name = QStringLiteral("s");
        const qint64 s = store->addSchedule(row);
        // Coordinates, hours and race flags differ between neighbours, so a field carried over to
        // the wrong point is noticed.
        const QVector<SchedulePoint> abc = {point("A", 55.123456, 37.654321, 6, false),
                                            point("B", 56.5, 38.25, 7, true), point("C", 57.75, 39.125, 8, false)};
        for (const SchedulePoint& p : abc)
            ASSERT_TRUE(store->appendPoint(s, p));
        // The store takes a row id, not a position. With before = 1 this is the id of B, and N
        // must land between A and B.
        const qint64 beforeId = store->points(s)[c.before].id;
        const SchedulePoint n = point("N", 50.111111, 30.222222, 9, true);
        ASSERT_TRUE(store->insertPointBefore(s, beforeId, n)) << store->lastError().toStdString();
        const QVector<SchedulePoint> got = store->points(s);
        QStringList names;
        for (const SchedulePoint& p : got)
            names << p.name;
        EXPECT_EQ(names, c.expected);
        for (const SchedulePoint& p : got) {
            // N is handled first because its letter would give index 13. For the others the letter
            // is the index: 'B' - 'A' = 1.
            const SchedulePoint& want = p.name == "N" ? n : abc[p.name[0].unicode() - 'A'];
            EXPECT_FLOAT_EQ(float(p.lat), float(want.lat)) << p.name.toStdString();
            EXPECT_FLOAT_EQ(float(p.lon), float(want.lon));
            EXPECT_EQ(p.time, want.time);
            EXPECT_EQ(p.race, want.race);
        }
    }
}

TEST_F(ScheduleStoreTest, AFailureAfterTheNewRowsLeavesTheListAsItWas)
{
    ScheduleRow row;
    row.name = QStringLiteral("s");
    const qint64 s = store->addSchedule(row);
    for (const char* n : {"A", "B", "C"}) {
        ASSERT_TRUE(store->appendPoint(s, point(n, 1, 2, 3, false)));
        ASSERT_TRUE(store->appendStop(s, ScheduleStop{0, n, 1, 2}));
    }
    store->failAfterWrite = true;
    // The fault strikes when the new rows exist beside the old ones. Unless the write is undone as
    // a whole, the name list below would show both sets.
    EXPECT_FALSE(store->insertPointBefore(s, store->points(s)[1].id, point("N", 1, 2, 3, false)));
    EXPECT_FALSE(store->lastError().isEmpty());
    EXPECT_EQ(pointNames(s), (QStringList{"A", "B", "C"}));
    EXPECT_FALSE(store->insertStopBefore(s, store->stops(s)[1].id, ScheduleStop{0, "N", 1, 2}));
    EXPECT_EQ(stopNames(s), (QStringList{"A", "B", "C"}));

    store->failAfterWrite = false;
    // Success on the same store shows that the two failed calls left nothing half open. The third
    // initialiser is lon, and its twelve decimals would not survive storage as a float.
    ASSERT_TRUE(store->insertStopBefore(s, store->stops(s)[1].id, ScheduleStop{0, "N", 3.123456789012, 4}));
    EXPECT_EQ(stopNames(s), (QStringList{"A", "N", "B", "C"}));
    EXPECT_DOUBLE_EQ(store->stops(s)[1].lon, 3.123456789012);
    // A point deleted elsewhere: nothing is written.
    EXPECT_FALSE(store->insertPointBefore(s, 99999, point("N", 1, 2, 3, false)));
    EXPECT_EQ(pointNames(s), (QStringList{"A", "B", "C"}));
}

TEST_F(ScheduleStoreTest, PasteAppendsTheCopiedStopsAfterTheExistingOnes)
{
    ScheduleRow row;
    row.name = QStringLiteral("s");
    const qint64 from = store->addSchedule(row);
    const qint64 to = store->addSchedule(row);
    for (const char* n : {"A", "B"})
        ASSERT_TRUE(store->appendStop(from, ScheduleStop{0, n, 1, 2}));
    ASSERT_TRUE(store->appendStop(to, ScheduleStop{0, "X", 1, 2}));
    ASSERT_TRUE(store->pasteStops(from, to));
    EXPECT_EQ(stopNames(to), (QStringList{"X", "A", "B"}));
    // Source and target are the same here, so the stops to copy must be settled before the first
    // is appended; A, B becomes A, B, A, B and does not grow further.
    ASSERT_TRUE(store->pasteStops(from, from));
    EXPECT_EQ(stopNames(from), (QStringList{"A", "B", "A", "B"}));
    // Source id 0 counts as success and adds nothing, so the target keeps its X, A, B.
    ASSERT_TRUE(store->pasteStops(0, to));  // nothing copied yet
    EXPECT_EQ(stopNames(to).size(), 3);
}

TEST_F(ScheduleStoreTest, DeletingAGroupKeepsItsSchedules)
{
    const qint32 g = store->addGroup(QStringLiteral("g"));
    ScheduleRow row;
    row.name = QStringLiteral("s");
    row.idGroup = g;
    const qint64 s = store->addSchedule(row);
    ASSERT_TRUE(store->deleteGroup(g));
    ASSERT_TRUE(store->schedule(s));
    // The schedule keeps the id of the deleted group, and its group name reads empty. Reading a
    // schedule must therefore not depend on finding its group.
    EXPECT_EQ(store->schedule(s)->idGroup, g);
    EXPECT_TRUE(store->schedule(s)->groupName.isEmpty());
}

}  // namespace
}  // namespace corvane
