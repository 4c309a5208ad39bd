// The awaited answer of a window: followed once for its own ticket, and
// not after it was dropped, for another ticket, or while the program is
// closing; the control waits exactly as long as the wait lasts.
#include <gtest/gtest.h>

#include <QPushButton>

#include "platform/worker_call.h"
#include "shell/windows/awaited_answer.h"

namespace corvane {
namespace CORVANE_TU {

TEST(AwaitedAnswer, OnlyTheAwaitedTicketIsFollowedAndOnlyWhileTheWindowAndTheProgramGoOn)
{
    enum class Turn { Plain, Dropped, OtherTicket, AskedAnew, Closing };
    struct Case {
        Turn turn;
        const char* what;
        bool followed;        // take() of the awaited ticket's answer
        bool waitingBetween;  // after the answers before the awaited one's
    };
    const Case cases[] = {
        {Turn::Plain, "plain", true, true},
        {Turn::Dropped, "dropped (the window closed)", false, false},
        {Turn::OtherTicket, "an older request answers first", true, true},
        {Turn::AskedAnew, "asked anew: the first answer is stale", true, true},
        {Turn::Closing, "the program is closing", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPushButton control;
        AwaitedAnswer answer;
        answer.setControl(&control);
        QList<bool> changes;
        QObject::connect(&answer, &AwaitedAnswer::waitingChanged, [&](bool w) { changes << w; });

        quint64 awaited = 7;
        answer.await(awaited);
        EXPECT_TRUE(answer.waiting());
        EXPECT_FALSE(control.isEnabled());
        switch (c.turn) {
        case Turn::Dropped:
            answer.drop();
            break;
        case Turn::OtherTicket:
            EXPECT_FALSE(answer.take(6));
            break;
        case Turn::AskedAnew:
            answer.await(awaited = 8);
            EXPECT_FALSE(answer.take(7));
            break;
        case Turn::Closing:
            NestedWaits::giveUp();
            break;
        case Turn::Plain:
            break;
        }
        EXPECT_EQ(answer.waiting(), c.waitingBetween);
        EXPECT_EQ(control.isEnabled(), !c.waitingBetween);

        EXPECT_EQ(answer.take(awaited), c.followed);
        if (c.turn == Turn::Closing)
            NestedWaits::resume();
        EXPECT_FALSE(answer.waiting());
        EXPECT_TRUE(control.isEnabled());
        EXPECT_EQ(changes.value(0), true);
        EXPECT_EQ(changes.last(), false);
        EXPECT_EQ(changes.count(false), 1) << "the wait ended once";
        // An answer repeated after the wait ended is not followed again.
        EXPECT_FALSE(answer.take(awaited));
    }
}

TEST(AwaitedAnswer, TheWindowsOwnAnswerWithoutARequestIsFollowedOnlyWhenNothingIsAwaited)
{
    // A window with nothing to ask (no object) answers itself with ticket 0.
    AwaitedAnswer answer;
    EXPECT_TRUE(answer.take(0));
    answer.await(3);
    EXPECT_FALSE(answer.take(0)) << "a request is under way";
    EXPECT_TRUE(answer.waiting());
}

}  // namespace
}  // namespace corvane
