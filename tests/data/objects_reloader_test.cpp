// The full load while the program runs reads on a worker: a table another
// workstation holds never holds the caller, the new list comes once it is
// freed; a failed read keeps the old objects; asks made while a read runs
// become one more read; the states the program holds are written first.
#include "data/objects_reloader.h"
#include "data/closing_states_save.h"
#include "data/object_state_writer.h"
#include "data/object_rights.h"
#include "data/objects_loader.h"
#include "platform/worker_call.h"
#include "tests/data/data_test_support.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/table_lock.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

class ObjectsReloaderTest : public SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        source.read.params = params();
        QObject::connect(&reloader, &ObjectsReloader::aboutToReplace, &reloader,
                         [this] { sizesBefore << objects.size(); });
        QObject::connect(&reloader, &ObjectsReloader::replaced, &reloader, [this] { ++replaced; });
        QObject::connect(&reloader, &ObjectsReloader::notReplaced, &reloader,
                         [this](const QString& why) { failures << why; });
        QObject::connect(&reloader, &ObjectsReloader::problem, &reloader,
                         [this](const QString& text) { problems << text; });
    }

    void addRow(qint32 idObj)
    {
        execOk(db(), QStringLiteral("INSERT INTO gps_objects (id_obj, name) VALUES (%1, 'Объект №%1')").arg(idObj));
    }
    void loadNow()
    {
        ASSERT_TRUE(ObjectsLoader(objects, db(), everyObject, DataSource::RemoteMySql, 0.0).refresh_all_objects());
    }
    QVector<qint32> ids() const
    {
        QVector<qint32> out;
        for (const all_obj& o : objects.allObjects)
            out << o.obj.id_obj;
        return out;
    }
    qint32 storedFuel()
    {
        Objects fresh;
        EXPECT_TRUE(ObjectsLoader(fresh, db(), everyObject, DataSource::RemoteMySql, 0.0).refresh_all_objects());
        return fresh.allObjects.empty() ? -1 : fresh.allObjects[0].fuel_now1;
    }
    bool landed(ClosingStatesSave& save)
    {
        return waitForSignal(&save, &ClosingStatesSave::ended, [&save] { return save.landed(); },
                             testCapMs(kHangCapMs));
    }
    bool settle(int ms = kHangCapMs)
    {
        return waitForSignal(&reloader, &ObjectsReloader::ended, [this] { return !reloader.busy(); }, testCapMs(ms));
    }

    Objects objects;
    FixedObjectRights everyObject;
    ObjectsReloadSource source;
    ObjectsReloader reloader{objects, [this] { return source; }};
    QVector<int> sizesBefore;
    int replaced = 0;
    QStringList failures, problems;
};

TEST_F(ObjectsReloaderTest, AHeldTableDoesNotHoldTheAskerAndTheListComesWhenItIsFreed)
{
    addRow(3);
    loadNow();
    addRow(7);
    bool answered = false, wasReplaced = false;
    {
        TableLock held(params(), QStringLiteral("LOCK TABLES gps_objects WRITE"));
        ASSERT_TRUE(held.locked());
        reloader.reload([&](bool ok) {
            answered = true;
            wasReplaced = ok;
        });
        // A read on the asker's thread would have waited for the table (or
        // for the main connection's lock wait, and failed).
        EXPECT_TRUE(held.held());
        EXPECT_FALSE(answered);
        // Longer than the main connection's lock bound: the read still waits.
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < 1500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(answered);
        EXPECT_TRUE(objects.loading) << "the new objects queue must wait for the read";
        EXPECT_EQ(ids(), QVector<qint32>{3});
    }
    ASSERT_TRUE(settle());
    EXPECT_TRUE(answered);
    EXPECT_TRUE(wasReplaced);
    EXPECT_EQ(ids(), (QVector<qint32>{3, 7}));
    EXPECT_EQ(objects.ind_from_id_obj(7), 1);
    EXPECT_FALSE(objects.loading);
    EXPECT_EQ(sizesBefore, QVector<int>{1}) << "announced before the array changed";
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
}

// At the program's end a read waiting for a held table is cut at once, and
// nothing of it is told afterwards: not when the table is freed, not when
// the server goes down under it.
TEST_F(ObjectsReloaderTest, AnAbandonedReloaderCutsItsReadAndTellsNothingMore)
{
    addRow(3);
    loadNow();
    addRow(7);
    int answers = 0;
    int ends = 0;
    QObject::connect(&reloader, &ObjectsReloader::ended, &reloader, [&] { ++ends; });
    {
        TableLock held(params(), QStringLiteral("LOCK TABLES gps_objects WRITE"), 20000);
        ASSERT_TRUE(held.locked());
        reloader.reload([&](bool) { ++answers; });
        reloader.reload([&](bool) { ++answers; });  // waits behind the running read
        ASSERT_TRUE(objects.loading);
        reloader.abandon();
        EXPECT_TRUE(held.held()) << "the read's wait for the held table must be cut";
        EXPECT_FALSE(reloader.busy());
        EXPECT_FALSE(objects.loading);
        reloader.reload([&](bool) { ++answers; });
        EXPECT_FALSE(reloader.busy()) << "nothing is read after the end";
    }
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(replaced, 0);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_EQ(ids(), QVector<qint32>{3});
    EXPECT_EQ(reloader.readsStarted(), 1);
}

TEST_F(ObjectsReloaderTest, PositionsThatCameInWhileTheRowsWereReadStay)
{
    addRow(3);
    addRow(4);
    loadNow();
    {
        TableLock held(params(), QStringLiteral("LOCK TABLES gps_objects WRITE"));
        ASSERT_TRUE(held.locked());
        reloader.reload({});
        // A download moves object 3 meanwhile.
        all_obj& moved = objects.allObjects[size_t(objects.ind_from_id_obj(3))];
        moved.last.setMoment(46000.5);
        moved.last.lat = 55.75;
        moved.event_state = 2;
        moved.fuel_time = 46000.5;
        moved.fuel_now1 = 40;
    }
    ASSERT_TRUE(settle());
    ASSERT_EQ(ids(), (QVector<qint32>{3, 4}));
    const all_obj& three = objects.allObjects[size_t(objects.ind_from_id_obj(3))];
    EXPECT_DOUBLE_EQ(three.last.moment(), 46000.5);
    EXPECT_DOUBLE_EQ(three.last.lat, 55.75);
    EXPECT_EQ(three.event_state, 2);
    EXPECT_EQ(three.fuel_now1, 40);
    EXPECT_DOUBLE_EQ(objects.allObjects[size_t(objects.ind_from_id_obj(4))].last.moment(), 0.0);
}

TEST_F(ObjectsReloaderTest, AFailedReadKeepsTheOldObjectsAndSaysWhy)
{
    execOk(db(), QStringLiteral("INSERT INTO sgroups_objects (id, name) VALUES (1, 'Первая')"));
    addRow(3);
    addRow(4);
    loadNow();
    const QVector<GroupRow> groups = objects.groups;
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        QString said;  // what the reason names
    };
    const std::vector<Case> cases{
        {"table gone", [this] { execOk(db(), QStringLiteral("RENAME TABLE gps_objects TO gps_objects_away")); },
         QStringLiteral("gps_objects")},
        {"no connection", [this] { source.read.params.database = QStringLiteral("no_such_base_here"); },
         QStringLiteral("no_such_base_here")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.breakIt();
        failures.clear();
        bool answer = true;
        reloader.reload([&answer](bool ok) { answer = ok; });
        ASSERT_TRUE(settle());
        EXPECT_FALSE(answer);
        EXPECT_EQ(ids(), (QVector<qint32>{3, 4}));
        EXPECT_EQ(objects.groups, groups);
        EXPECT_FALSE(objects.loading);
        ASSERT_EQ(failures.size(), 1);
        EXPECT_TRUE(failures[0].contains(c.said)) << failures[0].toStdString();
    }
    EXPECT_EQ(replaced, 0);
    EXPECT_TRUE(sizesBefore.isEmpty());
}

TEST_F(ObjectsReloaderTest, AsksWhileAReadRunsMakeOneMoreReadAndEveryAskerIsAnswered)
{
    addRow(3);
    loadNow();
    int answers = 0;
    {
        TableLock held(params(), QStringLiteral("LOCK TABLES gps_objects WRITE"));
        ASSERT_TRUE(held.locked());
        reloader.reload([&answers](bool) { ++answers; });
        ASSERT_TRUE(reloader.busy());
        reloader.reload([&answers](bool) { ++answers; });
        reloader.reload([&answers](bool) { ++answers; });
        // A load asked on the main thread meanwhile joins them too.
        EXPECT_FALSE(ObjectsLoader(objects, db(), everyObject, DataSource::RemoteMySql, 0.0).refresh_all_objects());
    }
    addRow(8);  // before the second read, which starts once the first has answered
    ASSERT_TRUE(settle());
    EXPECT_EQ(reloader.readsStarted(), 2);
    EXPECT_EQ(answers, 3);
    EXPECT_EQ(ids(), (QVector<qint32>{3, 8}));
}

TEST_F(ObjectsReloaderTest, AReloadWaitsForALoadOnTheMainThread)
{
    addRow(3);
    objects.loading = true;  // a load on the main thread lets events run
    reloader.reload();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 3 * ObjectsReloader::kLoadingRetryMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(reloader.readsStarted(), 0);
    EXPECT_TRUE(reloader.busy());
    objects.loading = false;
    ASSERT_TRUE(settle());
    EXPECT_EQ(reloader.readsStarted(), 1);
    EXPECT_EQ(ids(), QVector<qint32>{3});
}

TEST_F(ObjectsReloaderTest, TheStatesHeldAreWrittenBeforeTheRead)
{
    addRow(3);
    loadNow();
    ASSERT_EQ(objects.size(), 1);
    objects.allObjects[0].last.lat = 55.75;
    objects.allObjects[0].last.lon = 37.61;
    objects.allObjects[0].fuel_now1 = 42;

    source.writeStatesFirst = false;
    reloader.reload();
    ASSERT_TRUE(settle());
    EXPECT_NE(objects.allObjects[0].last.lat, 55.75) << "without the write the row's state comes back";

    objects.allObjects[0].last.lat = 55.75;
    objects.allObjects[0].last.lon = 37.61;
    objects.allObjects[0].fuel_now1 = 42;
    source.writeStatesFirst = true;
    reloader.reload();
    ASSERT_TRUE(settle());
    ASSERT_EQ(objects.size(), 1);
    EXPECT_DOUBLE_EQ(objects.allObjects[0].last.lat, 55.75);
    EXPECT_DOUBLE_EQ(objects.allObjects[0].last.lon, 37.61);
    EXPECT_EQ(objects.allObjects[0].fuel_now1, 42);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// The shutdown writes the states itself: a read still waiting to write the
// older ones it took starts again without them.
TEST_F(ObjectsReloaderTest, AfterStatesWrittenElsewhereTheOlderOnesAreNeverWritten)
{
    addRow(3);
    loadNow();
    const qint32 stored = objects.allObjects[0].fuel_now1;
    objects.allObjects[0].fuel_now1 = stored + 11;
    source.writeStatesFirst = true;
    {
        TableLock held(params(), QStringLiteral("LOCK TABLES gps_objects WRITE"));
        ASSERT_TRUE(held.locked());
        reloader.reload();
        source.writeStatesFirst = false;
        reloader.statesWrittenElsewhere();
        EXPECT_TRUE(held.held()) << "the held write is cut";
        EXPECT_TRUE(reloader.busy());
    }
    ASSERT_TRUE(settle());
    EXPECT_EQ(reloader.readsStarted(), 1) << "the same read, begun anew";
    ASSERT_EQ(objects.size(), 1);
    EXPECT_EQ(objects.allObjects[0].fuel_now1, stored);
    Objects fresh;
    ASSERT_TRUE(ObjectsLoader(fresh, db(), everyObject, DataSource::RemoteMySql, 0.0).refresh_all_objects());
    EXPECT_EQ(fresh.allObjects[0].fuel_now1, stored);
}

// The close's save of the states, made while a reload is still writing the
// older states it took (held back by a table another workstation holds), is
// sent only once that write has ended: the rows keep the close's newer
// states. No read starts once the close's save has begun.
TEST_F(ObjectsReloaderTest, TheClosingSaveIsSentOnlyAfterAReloadsOlderStatesHaveLanded)
{
    addRow(3);
    loadNow();
    const qint32 stored = objects.allObjects[0].fuel_now1;
    objects.allObjects[0].fuel_now1 = stored + 11;  // taken by the reload
    source.writeStatesFirst = true;
    ObjectStateWriter writer;
    ClosingStatesSave save(writer, reloader, objects);
    {
        TableLock held(params(), QStringLiteral("LOCK TABLES gps_objects WRITE"), testCapMs(30000));
        ASSERT_TRUE(held.locked());
        reloader.reload();
        ASSERT_TRUE(reloader.writingStates());
        objects.allObjects[0].fuel_now1 = stored + 22;  // the close's, newer
        save.start(params());
        EXPECT_FALSE(writer.busy()) << "sent while the older states were still on their way";
        reloader.reload();
        EXPECT_EQ(reloader.readsStarted(), 1) << "a read started after the close's save";
    }
    ASSERT_TRUE(landed(save));
    EXPECT_EQ(save.failed(), 0) << save.error().toStdString();
    ASSERT_TRUE(settle());
    EXPECT_EQ(reloader.readsStarted(), 1);
    EXPECT_EQ(storedFuel(), stored + 22);
}

// The close gave the save up at its bound while the reload's write was still
// held: it is never sent afterwards, and it does not count as landed.
TEST_F(ObjectsReloaderTest, AClosingSaveGivenUpIsNeverSentAfterwards)
{
    addRow(3);
    loadNow();
    const qint32 stored = objects.allObjects[0].fuel_now1;
    objects.allObjects[0].fuel_now1 = stored + 11;
    source.writeStatesFirst = true;
    ObjectStateWriter writer;
    int answers = 0;
    QObject::connect(&writer, &ObjectStateWriter::saved, &writer, [&answers] { ++answers; });
    ClosingStatesSave save(writer, reloader, objects);
    {
        TableLock held(params(), QStringLiteral("LOCK TABLES gps_objects WRITE"), testCapMs(30000));
        ASSERT_TRUE(held.locked());
        reloader.reload();
        objects.allObjects[0].fuel_now1 = stored + 22;
        save.start(params());
        save.giveUp();
    }
    // The reload's write lands and its read ends: the close's save would
    // have been sent before that answer came.
    ASSERT_TRUE(settle());
    EXPECT_FALSE(writer.busy());
    EXPECT_EQ(answers, 0);
    EXPECT_FALSE(save.landed());
    EXPECT_EQ(storedFuel(), stored + 11);
}

// The writer is still writing an older save (a held table keeps it): the
// close's save follows it, and only its own answer counts as landed.
TEST_F(ObjectsReloaderTest, TheClosingSaveFollowsTheWritersOlderSave)
{
    addRow(3);
    loadNow();
    const qint32 stored = objects.allObjects[0].fuel_now1;
    ObjectStateWriter writer;
    int answers = 0;
    QObject::connect(&writer, &ObjectStateWriter::saved, &writer, [&answers] { ++answers; });
    ClosingStatesSave save(writer, reloader, objects);
    {
        TableLock held(params(), QStringLiteral("LOCK TABLES gps_objects WRITE"), testCapMs(30000));
        ASSERT_TRUE(held.locked());
        objects.allObjects[0].fuel_now1 = stored + 11;
        writer.save(params(), objects);
        objects.allObjects[0].fuel_now1 = stored + 22;
        save.start(params());
    }
    ASSERT_TRUE(landed(save));
    EXPECT_EQ(answers, 2) << "landed on the older save's answer";
    EXPECT_EQ(save.failed(), 0) << save.error().toStdString();
    EXPECT_EQ(storedFuel(), stored + 22);
}

}  // namespace CORVANE_TU
}  // namespace corvane::test
