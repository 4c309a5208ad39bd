// The awaited answer of a window: followed once for its own ticket, and
// not after it was dropped, for an older ticket, or while the program is
// closing. A store without a database answers every request with an error,
// queued, which is all these cases need.
#include <gtest/gtest.h>

#include "intake/awaited_answer.h"
#include "intake/object_row_store.h"
#include "platform/worker_call.h"
#include "tests/support/run_events.h"

namespace corvane {
namespace CORVANE_TU {

struct AwaitCase {
    const char* what;
    int followed;   // how many times what follows ran
};

TEST(AwaitedAnswer, OnlyTheAwaitedTicketIsFollowedAndOnlyWhileTheWindowAndTheProgramGoOn)
{
    enum class Turn { Plain, Dropped, OlderTicket, Closing };
    const std::pair<Turn, AwaitCase> cases[] = {
        {Turn::Plain, {"plain", 1}},
        {Turn::Dropped, {"dropped", 0}},
        {Turn::OlderTicket, {"an older ticket answers first", 1}},
        {Turn::Closing, {"the program is closing", 0}},
    };
    for (const auto& [turn, c] : cases) {
        SCOPED_TRACE(c.what);
        ObjectRowStore store;  // no database: every request fails, queued
        AwaitedAnswer answer;
        QList<bool> changes;
        QObject::connect(&answer, &AwaitedAnswer::waitingChanged, [&](bool w) { changes << w; });
        int followed = 0;
        QString error;
        // The window's slots: every answer is offered, the awaited one taken.
        QObject::connect(&store, &ObjectRowStore::saved, &answer, [&](quint64 ticket, const QString& e) {
            if (!answer.take(ticket))
                return;
            ++followed;
            error = e;
        });
        bool waitingAfterOlder = false;  // when the older answer has been seen
        QObject::connect(&store, &ObjectRowStore::hardRead, &answer, [&](quint64 ticket) {
            EXPECT_FALSE(answer.take(ticket)) << "an answer not awaited was taken";
            waitingAfterOlder = answer.waiting();
        });
        if (turn == Turn::OlderTicket)
            store.readHard(1);  // asked before, not awaited
        answer.await(store.saveHard(1, hrd()));
        EXPECT_TRUE(answer.waiting());
        if (turn == Turn::Dropped)
            answer.drop();
        if (turn == Turn::Closing)
            NestedWaits::giveUp();
        EXPECT_TRUE(test::runEventsUntil([&] { return !answer.waiting(); }, 5000));
        test::runEventsFor(20);
        if (turn == Turn::Closing)
            NestedWaits::resume();
        EXPECT_EQ(followed, c.followed);
        if (followed)
            EXPECT_EQ(error, QString::fromUtf8(ObjectRowStore::kNoDatabaseText));
        EXPECT_EQ(changes, (QList<bool>{true, false}));
        if (turn == Turn::OlderTicket)
            EXPECT_TRUE(waitingAfterOlder) << "the older answer ended the wait";
    }
}

}  // namespace
}  // namespace corvane
