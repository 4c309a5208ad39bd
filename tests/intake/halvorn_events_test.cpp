// The security program's events in s_halvorn on the private server.
#include <gtest/gtest.h>

#include <QSqlQuery>

#include "data/db_error.h"
#include "intake/halvorn_events.h"
#include "intake/halvorn_packet.h"
#include "shell/daycount.h"
#include "tests/support/schema_fixture.h"

namespace corvane {
namespace CORVANE_TU {

class HalvornEventsTest : public test::SchemaDatabaseTest {
protected:
    // The defaults matter for matching: event(kAckCode) with no further arguments addresses object
    // 7, partition 1, the same pair as event(84).
    static HalvornEvent event(int code, int object = 7, int partition = 1)
    {
        HalvornEvent e;
        e.code = code;
        e.object = object;
        e.partition = partition;
        e.lat = 55.75f;
        e.lon = 37.5f;
        e.name = QStringLiteral("Склад");
        e.address = QStringLiteral("ул. Ленина, 1");
        return e;
    }
    // Times are doubles counted in days; a larger second gives a later event, which is what the
    // acknowledgement rules compare.
    static double at(int second) { return EncodeDate(2026, 7, 1) + EncodeTime(10, 0, second, 0); }

    // id, m_active, m_kvit, m_time_kvit of every row.
    QStringList rows()
    {
        QStringList out;
        QSqlQuery q(db());
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one. An unset m_time_kvit is NULL and is shown as '-'.
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT id, m_active, m_kvit, "
                                          "IFNULL(DATE_FORMAT(m_time_kvit,'%H:%i:%s'),'-') FROM s_halvorn ORDER BY id")));
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4").arg(q.value(0).toString(), q.value(1).toString(),
                                                     q.value(2).toString(), q.value(3).toString());
        return out;
    }
};

TEST_F(HalvornEventsTest, AnEventInsertsOneOpenRowWithItsStoredTime)
{
    HalvornEvents store(db());
    EXPECT_EQ(store.store(event(84), at(5)), HalvornEvents::Stored::Inserted);
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT DATE_FORMAT(m_time,'%Y-%m-%d %H:%i:%s'), m_ObjectNum, m_ObjectPar, "
                                      "m_Lat, m_Lon, m_command, m_Name, m_Address, m_active, m_kvit FROM s_halvorn")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("2026-07-01 10:00:05"));
    EXPECT_EQ(q.value(1).toInt(), 7);
    EXPECT_EQ(q.value(2).toInt(), 1);
    // 55.75 is exact in binary, so it comes back from the column without a rounding difference.
    EXPECT_FLOAT_EQ(q.value(3).toFloat(), 55.75f);
    EXPECT_EQ(q.value(5).toInt(), 84);
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("Склад"));
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("ул. Ленина, 1"));
    EXPECT_EQ(q.value(8).toInt(), 1);
    EXPECT_EQ(q.value(9).toInt(), 0);
    EXPECT_FALSE(q.next());
    EXPECT_EQ(store.openCount(), 1);
}

TEST_F(HalvornEventsTest, AcknowledgementTakesOnlyTheOlderOpenEventOfItsObjectAndPartition)
{
    HalvornEvents store(db());
    store.store(event(84), at(1));
    store.store(event(84), at(2));
    store.store(event(84, 7, 2), at(1));  // another partition
    store.store(event(84, 8, 1), at(1));  // another object
    // Two events of 7/1 are open, at seconds 1 and 2. One acknowledgement closes one row, the
    // older, and leaves the other for a later acknowledgement.
    EXPECT_EQ(store.store(event(HalvornEvents::kAckCode), at(9)), HalvornEvents::Stored::Acknowledged);
    EXPECT_EQ(rows(), QStringList({"1 1 1 10:00:09", "2 1 0 -", "3 1 0 -", "4 1 0 -"}));
    EXPECT_EQ(store.openCount(), 3);
    // Acknowledged by the program, the row stays on the map for the hold time.
    const QList<HalvornEventRow> active = store.activeEvents(at(30));
    // Four and not three: an acknowledgement from the program sets m_kvit but leaves m_active at
    // 1.
    ASSERT_EQ(active.size(), 4);
    EXPECT_TRUE(active[0].acknowledged);
    EXPECT_DOUBLE_EQ(active[0].ackTime, at(9));
    // An open row has no stored acknowledgement time, so it takes the time passed to
    // activeEvents().
    EXPECT_DOUBLE_EQ(active[1].ackTime, at(30));  // not acknowledged: the reload's time
    EXPECT_TRUE(store.expire(1));
    // Expiry took the acknowledged row alone; the three open ones stay however old they are.
    EXPECT_EQ(store.activeEvents(at(30)).size(), 3);
}

// An acknowledgement must be later than the event by at least a whole stored second, and one that
// finds no match adds no row of its own.
TEST_F(HalvornEventsTest, AcknowledgementInTheSameSecondOrWithNothingOpenChangesNothing)
{
    HalvornEvents store(db());
    EXPECT_EQ(store.store(event(HalvornEvents::kAckCode), at(1)), HalvornEvents::Stored::NothingToAcknowledge);
    store.store(event(84), at(3));
    // A day is 86400 seconds, so this is 0.4 s after the event. Both fall in 10:00:03, and the
    // event does not count as older.
    EXPECT_EQ(store.store(event(HalvornEvents::kAckCode), at(3) + 0.4 / 86400),
              HalvornEvents::Stored::NothingToAcknowledge);
    EXPECT_EQ(rows(), QStringList({"1 1 0 -"}));
}

TEST_F(HalvornEventsTest, QuotesAndBackslashesInTextsAreStoredAsTheyCame)
{
    // The reader already made the double quote a single one.
    HalvornEvent e = event(19);
    // The text ends in a backslash, which would escape the closing quote if it were pasted into
    // the statement unescaped.
    e.name = QStringLiteral("O'Brien \\\"x\\");
    // Here a quote follows a backslash, so doubling quotes alone would not keep the text whole.
    // The exact comparison below also catches escaping that leaves extra characters behind.
    e.address = QStringLiteral("a\\'); DROP TABLE s_halvorn; --");
    HalvornEvents store(db());
    store.store(e, at(1));
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT m_Name, m_Address FROM s_halvorn")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), e.name);
    EXPECT_EQ(q.value(1).toString(), e.address);
}

// The two kinds of acknowledgement differ in m_active: the operator's clears it together with
// setting m_kvit, the program's leaves it set.
TEST_F(HalvornEventsTest, OperatorAcknowledgementsTakeRowsOffTheMapAtOnce)
{
    HalvornEvents store(db());
    store.store(event(84), at(1));
    store.store(event(85), at(2));
    store.store(event(86, 9, 1), at(3));
    store.store(event(HalvornEvents::kAckCode, 9, 1), at(4));
    // The operator's call names the row by its id, so row 1 of the same object and partition stays
    // open.
    store.acknowledgeOne(2, at(5));
    EXPECT_EQ(rows(), QStringList({"1 1 0 -", "2 0 1 10:00:05", "3 1 1 10:00:04"}));
    store.acknowledgeAll(at(6));
    // Row 1 gets the time of this call. Rows 2 and 3 were acknowledged before and keep their
    // times; row 3 only leaves the map.
    EXPECT_EQ(rows(), QStringList({"1 0 1 10:00:06", "2 0 1 10:00:05", "3 0 1 10:00:04"}));
    EXPECT_EQ(store.openCount(), 0);
    EXPECT_TRUE(store.activeEvents(at(7)).isEmpty());
    // The objects stay known.
    const QList<HalvornObjectRow> objects = store.objects();
    // Three events but two objects: 84 and 85 both belong to 7/1, and 86 to 9/1.
    EXPECT_EQ(objects.size(), 2);
}

TEST_F(HalvornEventsTest, AFailedAcknowledgementOfOneRowThrowsAndLeavesTheRowOpenOnTheMap)
{
    HalvornEvents store(db());
    store.store(event(84), at(1));
    // The acknowledgement's time column gone: the statement that marks the
    // row acknowledged fails, the one that only takes it off the map would not.
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("ALTER TABLE s_halvorn DROP COLUMN m_time_kvit")));
    try {
        store.acknowledgeOne(1, at(2));
        // ADD_FAILURE does not end the test, so the state of the row is still checked when no
        // exception came.
        ADD_FAILURE() << "a failed acknowledgement passed for done";
    } catch (const DbError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("s_halvorn: "))) << e.what();
    }
    // Still active and open: the operator can acknowledge it again.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT m_active, m_kvit FROM s_halvorn WHERE id=1")));
    ASSERT_TRUE(q.next());
    // A row taken off the map although its marking failed would be out of the operator's sight and
    // never acknowledged, so the failure has to stop both changes.
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toInt(), 0);
}

// With the table gone, a failed write throws so that a lost event is noticed, while the reads give
// zero or empty lists.
TEST_F(HalvornEventsTest, AFailingInsertThrowsAndReadsGiveEmptyResults)
{
    QSqlQuery q(db());
    ASSERT_TRUE(q.exec(QStringLiteral("DROP TABLE s_halvorn")));
    HalvornEvents store(db());
    EXPECT_THROW(store.store(event(84), at(1)), std::exception);
    EXPECT_THROW(store.acknowledgeAll(at(1)), std::exception);
    EXPECT_EQ(store.openCount(), 0);
    EXPECT_TRUE(store.activeEvents(at(1)).isEmpty());
    EXPECT_TRUE(store.objects().isEmpty());
    // Code 255 does not throw like code 84 above, even without the table: it reports that there
    // was nothing to acknowledge.
    EXPECT_EQ(store.store(event(255), at(1)), HalvornEvents::Stored::NothingToAcknowledge);
}

}  // namespace
}  // namespace corvane
