// The objects' states written on the state writer's worker: by row id, a
// held table that leaves the caller free and gets the newest states once
// freed, the stop that cuts such a wait, and a connection that does not open.
#include "data/blob_store.h"
#include "data/object_blobs.h"
#include "data/object_state_writer.h"
#include "data/objects.h"
#include "tests/support/run_events.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/table_lock.h"

#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace corvane::test {
namespace CORVANE_TU {

// Runs the state writer against a real table: two objects are inserted, their states changed in
// memory, and the status column read back after a save. A save hands its work on and returns, so a
// result reaches the answers list through the saved signal, and the tests run events before they
// look at it. Where the table is held the order matters: lock, save, events for long enough that
// the worker reaches the table, then the further calls. The row ids kept in the objects tie each
// element to its row.
class ObjectStateWriterTest : public SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        // A fatal failure in the base set-up returns only from that function, so it is asked for
        // here before the database is used.
        if (HasFatalFailure())
            return;
        for (qint32 id : {3, 5}) {
            QSqlQuery q(db());
            q.prepare(QStringLiteral("INSERT INTO gps_objects (id_obj, name, id_group) VALUES (?, ?, 1)"));
            q.addBindValue(id);
            q.addBindValue(QStringLiteral("Объект %1").arg(id));
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            all_obj o;
            o.obj.id_obj = id;
            o.obj.row_id = q.lastInsertId().toLongLong();
            objects.allObjects.push_back(o);
        }
        QObject::connect(&writer, &ObjectStateWriter::saved, [this](int written, int failed, const QString& error) {
            answers.push_back({written, failed, error});
        });
    }

    // Gives object `i` a state of its own.
    void move(int i, double lat)
    {
        objects.allObjects[size_t(i)].last.lat = lat;
        objects.allObjects[size_t(i)].event_state = 1;
    }

    QByteArray stored(int i)
    {
        QSqlDatabase connection = db();
        QByteArray out;
        LoadFromBlob(connection,
                     BlobRow{QStringLiteral("gps_objects"), QStringLiteral("id"), objects.allObjects[size_t(i)].obj.row_id},
                     QStringLiteral("status"), &out);
        return out;
    }

    struct Answer {
        int written;
        int failed;
        QString error;
    };
    Objects objects;
    ObjectStateWriter writer;
    std::vector<Answer> answers;
};

TEST_F(ObjectStateWriterTest, EveryObjectsStateIsWrittenIntoItsOwnRow)
{
    move(0, 55.5);
    move(1, 44.25);
    writer.save(params(), objects);
    ASSERT_TRUE(runEventsUntil([&] { return !answers.empty(); }));
    // Both objects are counted in one answer, as one save covers the whole array.
    EXPECT_EQ(answers[0].written, 2);
    EXPECT_EQ(answers[0].failed, 0) << answers[0].error.toStdString();
    EXPECT_FALSE(writer.busy());
    for (int i : {0, 1}) {
        all_obj back;
        ASSERT_TRUE(readStatusBlob(stored(i), back));
        EXPECT_DOUBLE_EQ(back.last.lat, objects.allObjects[size_t(i)].last.lat);
        // Byte for byte the text that the element in memory gives, so the other fields are held to
        // it as well as the latitude.
        EXPECT_EQ(stored(i), writeStatusBlob(objects.allObjects[size_t(i)]));
    }
}

TEST_F(ObjectStateWriterTest, WithTheTableHeldTheCallReturnsAtOnceAndTheNewestStatesLandWhenFreed)
{
    {
        // The inner block bounds the lock's life; the wait after it relies on the table being free
        // from there on.
        TableLock lock(params(), QStringLiteral("LOCK TABLES gps_objects WRITE"), 20000);
        ASSERT_TRUE(lock.locked());
        move(0, 10);
        writer.save(params(), objects);
        runEventsFor(200);  // the first save waits for the table on the worker
        move(0, 20);
        writer.save(params(), objects);
        move(0, 30);
        writer.save(params(), objects);
        EXPECT_TRUE(lock.held()) << "it came back while the table is held";
        EXPECT_TRUE(writer.busy());
        EXPECT_TRUE(answers.empty());
    }
    ASSERT_TRUE(runEventsUntil([&] { return !writer.busy(); }));
    // The first save, then one save for the two asked while it waited.
    ASSERT_EQ(answers.size(), 2u);
    // The second answer belongs to the merged save. It carries the latitude 30, and the 20 set in
    // between is overwritten before it is written.
    EXPECT_EQ(answers[1].failed, 0) << answers[1].error.toStdString();
    all_obj back;
    ASSERT_TRUE(readStatusBlob(stored(0), back));
    EXPECT_DOUBLE_EQ(back.last.lat, 30);
}

TEST_F(ObjectStateWriterTest, StopCutsAHeldWaitAndASaveAfterItWritesAgain)
{
    TableLock lock(params(), QStringLiteral("LOCK TABLES gps_objects WRITE"), 20000);
    ASSERT_TRUE(lock.locked());
    move(0, 10);
    writer.save(params(), objects);
    // Gives the worker time to run into the held table, so that the stop meets a save already
    // waiting.
    runEventsFor(200);
    writer.stop();
    // The lock still being held shows that stop() came back by cutting the wait and not because
    // the table became free.
    EXPECT_TRUE(lock.held()) << "the held wait was cut";
    EXPECT_FALSE(writer.busy());
    lock.release();
    // Events run once more with the table free, so a late answer of the cut save would have its
    // chance to show up.
    runEventsFor(200);
    EXPECT_TRUE(answers.empty());  // the cut save is not answered
    move(0, 40);
    writer.save(params(), objects);
    ASSERT_TRUE(runEventsUntil([&] { return !answers.empty(); }));
    // Object 0 alone was moved, yet the save counts both objects.
    EXPECT_EQ(answers[0].written, 2);
    all_obj back;
    ASSERT_TRUE(readStatusBlob(stored(0), back));
    EXPECT_DOUBLE_EQ(back.last.lat, 40);
}

TEST_F(ObjectStateWriterTest, AConnectionThatDoesNotOpenIsAnsweredWithEveryObjectFailed)
{
    ConnectionParams wrong = params();
    // Everything but the database name stays valid, so opening the connection is the step that
    // fails.
    wrong.database = QStringLiteral("no_such_database_here");
    writer.save(wrong, objects);
    ASSERT_TRUE(runEventsUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers[0].written, 0);
    EXPECT_EQ(answers[0].failed, 2);
    EXPECT_FALSE(answers[0].error.isEmpty());
}

}  // namespace
}  // namespace corvane::test
