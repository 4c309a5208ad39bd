// The security program's events as the program counts them, on the private
// server: a reload announces only events that are new since the last one,
// acknowledgements (one, all, or from the link) take off what was
// announced, and the active events and objects follow the table.
#include "data/db_error.h"
#include "intake/halvorn_packet.h"
#include "monitor/halvorn_event_book.h"
#include "shell/daycount.h"
#include "tests/support/schema_fixture.h"
#include "tests/support/sql_exec.h"

#include <memory>

namespace corvane {
namespace CORVANE_TU {

HalvornEvent event(int code, int object = 7)
{
    HalvornEvent e;
    e.code = code;
    e.object = object;
    e.partition = 1;
    e.lat = 55.75f;
    e.lon = 37.5f;
    e.name = QStringLiteral("Склад");
    return e;
}

double at(int second)
{
    return EncodeDate(2026, 7, 1) + EncodeTime(10, 0, second, 0);
}

class HalvornEventBookTest : public test::SchemaDatabaseTest {
protected:
    void SetUp() override
    {
        SchemaDatabaseTest::SetUp();
        if (HasFatalFailure())
            return;
        book = std::make_unique<HalvornEventBook>(data, connection());
    }

    HalvornMapData data;
    std::unique_ptr<HalvornEventBook> book;
};

TEST_F(HalvornEventBookTest, AReloadAnnouncesOnlyEventsNewSinceTheLastOne)
{
    EXPECT_FALSE(book->reload(at(1)));  // nothing open
    EXPECT_EQ(book->store(event(84), at(2)), HalvornEvents::Stored::Inserted);
    EXPECT_EQ(book->store(event(84, 8), at(3)), HalvornEvents::Stored::Inserted);
    EXPECT_TRUE(book->reload(at(4)));
    EXPECT_EQ(book->openCount(), 2);
    EXPECT_EQ(book->unacked(), 2);
    EXPECT_EQ(data.events.size(), 2);
    EXPECT_EQ(data.objects.size(), 2);
    EXPECT_FALSE(book->reload(at(5)));  // the same two: no second sound

    // The link's acknowledgement of object 7 takes one off; a new event
    // afterwards is announced again.
    EXPECT_EQ(book->store(event(HalvornEvents::kAckCode), at(9)), HalvornEvents::Stored::Acknowledged);
    EXPECT_EQ(book->unacked(), 1);
    EXPECT_FALSE(book->reload(at(10)));
    EXPECT_EQ(book->openCount(), 1);
    book->store(event(84, 9), at(11));
    EXPECT_TRUE(book->reload(at(12)));
    EXPECT_EQ(book->unacked(), 2);
}

TEST_F(HalvornEventBookTest, AcknowledgingOneOrAllTakesOffWhatWasAnnounced)
{
    for (int object : {7, 8, 9})
        book->store(event(84, object), at(object));
    ASSERT_TRUE(book->reload(at(20)));
    ASSERT_EQ(data.events.size(), 3);
    book->acknowledgeAt(1, at(21));
    EXPECT_EQ(book->unacked(), 2);
    book->acknowledgeAt(7, at(21));  // no such row: nothing changes
    EXPECT_EQ(book->unacked(), 2);
    EXPECT_FALSE(book->reload(at(22)));
    EXPECT_EQ(book->openCount(), 2);
    book->acknowledgeAll(at(23));
    EXPECT_EQ(book->unacked(), 0);
    EXPECT_FALSE(book->reload(at(24)));
    EXPECT_EQ(book->openCount(), 0);
}

TEST_F(HalvornEventBookTest, AFailedAcknowledgementOfOneEventThrowsAndIsNotCounted)
{
    for (int object : {7, 8})
        book->store(event(84, object), at(object));
    ASSERT_TRUE(book->reload(at(20)));
    ASSERT_EQ(book->unacked(), 2);
    // The table gone from under the book: the statements fail.
    test::execOk(db(), QStringLiteral("RENAME TABLE s_halvorn TO s_halvorn_away"));
    try {
        book->acknowledgeAt(0, at(21));
        ADD_FAILURE() << "a failed acknowledgement passed for done";
    } catch (const DbError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("s_halvorn: "))) << e.what();
    }
    EXPECT_EQ(book->unacked(), 2);
    test::execOk(db(), QStringLiteral("RENAME TABLE s_halvorn_away TO s_halvorn"));
    EXPECT_FALSE(book->reload(at(22)));
    EXPECT_EQ(book->openCount(), 2);
}

}  // namespace
}  // namespace corvane
