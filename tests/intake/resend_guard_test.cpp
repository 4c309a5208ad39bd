// Copies of a packet a device sends again: one in flight waits for the first
// sending's answer, one already stored is answered without being stored,
// one whose first sending was refused is stored anew.
#include <gtest/gtest.h>

#include "intake/resend_guard.h"

namespace corvane {
namespace CORVANE_TU {

TEST(ResendGuard, CopiesWaitForTheFirstSendingOrAreAnsweredFromMemory)
{
    ResendGuard g;
    const QByteArray a = ResendGuard::keyOf(7, 1, "packet bytes");
    EXPECT_EQ(g.take(a, 1, 0), ResendGuard::Seen::New);
    EXPECT_EQ(g.take(a, 2, 10), ResendGuard::Seen::InFlight);
    EXPECT_EQ(g.take(a, 3, 20), ResendGuard::Seen::InFlight);
    EXPECT_EQ(g.stored(a, 30), (QVector<quint64>{2, 3}));
    EXPECT_EQ(g.take(a, 4, 40), ResendGuard::Seen::Stored);
    EXPECT_EQ(g.inFlight(), 0);

    // Forgotten after the keeping time: a much later packet with the same
    // number and bytes is a new one.
    EXPECT_EQ(g.take(a, 5, 30 + ResendGuard::kKeepStoredMs + 1), ResendGuard::Seen::New);
}

TEST(ResendGuard, ARefusedPacketIsStoredAnewWhenSentAgain)
{
    ResendGuard g;
    const QByteArray a = ResendGuard::keyOf(7, 1, "packet bytes");
    EXPECT_EQ(g.take(a, 1, 0), ResendGuard::Seen::New);
    EXPECT_EQ(g.take(a, 2, 1), ResendGuard::Seen::InFlight);
    g.refused(a);
    EXPECT_EQ(g.take(a, 2, 2), ResendGuard::Seen::New);
}

TEST(ResendGuard, TheKeyTellsDevicesNumbersAndBytesApart)
{
    const QByteArray base = ResendGuard::keyOf(7, 1, "bytes");
    EXPECT_NE(base, ResendGuard::keyOf(8, 1, "bytes"));
    EXPECT_NE(base, ResendGuard::keyOf(7, 2, "bytes"));
    EXPECT_NE(base, ResendGuard::keyOf(7, 1, "bytez"));  // a wrapped number with other records
    EXPECT_EQ(base, ResendGuard::keyOf(7, 1, "bytes"));
}

}  // namespace
}  // namespace corvane
