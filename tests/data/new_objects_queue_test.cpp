// Objects the directory gains while the program runs join allObjects one by
// one, in id_obj order, without a full load: every id once, known ones
// skipped, and never while a full load is building the array.
#include "data/new_objects_queue.h"
#include "data/object_rights.h"
#include "data/objects_loader.h"
#include "data/schema.h"
#include "tests/data/data_test_support.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/test_caps.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

class NewObjectsQueueTest : public SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        QObject::connect(&queue, &NewObjectsQueue::aboutToAdd, &queue, [this] { sizesBefore << objects.size(); });
        QObject::connect(&queue, &NewObjectsQueue::added, &queue, [this](const QVector<qint32>& ids) { added += ids; });
    }

    void addRows(qint32 from, qint32 to)
    {
        QString sql = QStringLiteral("INSERT INTO gps_objects (id_obj, name) VALUES ");
        for (qint32 id = from; id <= to; ++id)
            sql += QStringLiteral("(%1, 'Объект №%1')%2").arg(id).arg(id == to ? QString() : QStringLiteral(","));
        execOk(db(), sql);
    }

    // Runs the events until the queue has nothing left to add (false when
    // the cap, scaled, passed first).
    bool drain()
    {
        QDeadlineTimer deadline(testCapMs(kHangCapMs));
        while (queue.pending() > 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::processEvents();
        return queue.pending() == 0;
    }

    Objects objects;
    FixedObjectRights everyObject;
    NewObjectsQueue queue{objects, [this] {
        NewObjectsSource s;
        s.params = params();
        s.takeRights(everyObject);
        return s;
    }};
    QVector<int> sizesBefore;
    QVector<qint32> added;
};

TEST_F(NewObjectsQueueTest, EveryNewObjectJoinsOnceInIdOrderAndKnownOnesAreSkipped)
{
    addRows(1000, 1001);
    ASSERT_TRUE(ObjectsLoader(objects, db(), everyObject, DataSource::RemoteMySql, 0.0).refresh_all_objects());
    addRows(1, 300);
    for (qint32 id = 300; id >= 1; --id)
        queue.add(id);
    queue.add(7);    // asked twice
    queue.add(1000);  // in the array already
    queue.add(999);  // no such row
    ASSERT_TRUE(drain());

    ASSERT_EQ(objects.size(), 302);
    for (int i = 1; i < objects.size(); ++i)
        ASSERT_LT(objects.allObjects[size_t(i - 1)].obj.id_obj, objects.allObjects[size_t(i)].obj.id_obj) << i;
    EXPECT_EQ(objects.ind_from_id_obj(7), 6);
    EXPECT_EQ(objects.allObjects[6].obj.name, QStringLiteral("Объект №7"));
    EXPECT_EQ(added.size(), 300);
    EXPECT_FALSE(added.contains(1000));
    EXPECT_FALSE(added.contains(999));
    // Every announcement came before its batch entered the array.
    ASSERT_FALSE(sizesBefore.isEmpty());
    EXPECT_EQ(sizesBefore.first(), 2);

    // A later batch reads on the same connection of the worker.
    addRows(301, 302);
    queue.add(302);
    queue.add(301);
    ASSERT_TRUE(drain());
    EXPECT_EQ(objects.size(), 304);
    EXPECT_EQ(queue.connectionsOpened(), 1);
}

TEST_F(NewObjectsQueueTest, TheGroupsComeWithTheNewObjectsAndAFailedReadKeepsTheOldOnes)
{
    QStringList problems;
    QObject::connect(&queue, &NewObjectsQueue::problem, &queue, [&problems](const QString& t) { problems << t; });
    // What the tree would group the new objects by when it is refilled.
    QVector<QVector<GroupRow>> groupsWhenAdded;
    QObject::connect(&queue, &NewObjectsQueue::added, &queue, [&] { groupsWhenAdded << objects.groups; });
    execOk(db(), QStringLiteral("INSERT INTO sgroups_objects (id, name) VALUES (1, 'Первая')"));
    ASSERT_TRUE(ObjectsLoader(objects, db(), everyObject, DataSource::RemoteMySql, 0.0).refresh_all_objects());
    const QVector<GroupRow> first{{1, QStringLiteral("Первая")}};
    ASSERT_EQ(objects.groups, first);

    // A group made since the full load, with an object in it.
    execOk(db(), QStringLiteral("INSERT INTO sgroups_objects (id, name) VALUES (2, 'Новая')"));
    execOk(db(), QStringLiteral("INSERT INTO gps_objects (id_obj, name, id_group) VALUES (5, 'Камаз', 2)"));
    queue.add(5);
    ASSERT_TRUE(drain());
    const QVector<GroupRow> both{{1, QStringLiteral("Первая")}, {2, QStringLiteral("Новая")}};
    ASSERT_EQ(groupsWhenAdded.size(), 1);
    EXPECT_EQ(groupsWhenAdded[0], both);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();

    // The groups cannot be read: the object joins all the same, the failure
    // is said, and the groups known stay (never an empty list).
    execOk(db(), QStringLiteral("DROP TABLE sgroups_objects"));
    addRows(6, 6);
    queue.add(6);
    ASSERT_TRUE(drain());
    EXPECT_GE(objects.ind_from_id_obj(6), 0);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(QStringLiteral("sgroups_objects"))) << problems[0].toStdString();
    ASSERT_EQ(groupsWhenAdded.size(), 2);
    EXPECT_EQ(groupsWhenAdded[1], both);
}

TEST_F(NewObjectsQueueTest, NothingJoinsWhileAFullLoadBuildsTheArray)
{
    addRows(5, 6);
    objects.loading = true;  // a full load lets the window process messages
    queue.add(5);
    queue.add(6);
    QDeadlineTimer wait(3 * NewObjectsQueue::kLoadingRetryMs);
    while (!wait.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(objects.size(), 0);
    EXPECT_EQ(queue.pending(), 2);

    // The load ends with object 5 in it; only 6 is still to come.
    objects.loading = false;
    all_obj five;
    five.obj.id_obj = 5;
    objects.insert(five);
    ASSERT_TRUE(drain());
    ASSERT_EQ(objects.size(), 2);
    EXPECT_EQ(added, QVector<qint32>{6});
}

}  // namespace
}  // namespace corvane::test
