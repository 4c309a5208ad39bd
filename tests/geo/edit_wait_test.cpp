// The wait of a tree editor for its store's answer: a refused request
// leaves the wait under way as it was, each answer gives back the step it
// was asked with, and a control of an ended wait is not touched again.
#include "geo/windows/edit_wait.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

enum class Step { First, Second };

TEST(EditWait, ARefusedRequestLeavesTheWaitUnderWayAndTheAnswerGivesItsStep)
{
    QPushButton control;
    EditWait<Step> wait;
    ASSERT_TRUE(wait.await(5, Step::Second, &control, QStringLiteral("not done"), 12, QStringLiteral("a|b")));
    wait.awaited().oldPath = QStringLiteral("a|c");

    QPushButton other;
    EXPECT_FALSE(wait.await(0, Step::First, &other)) << "the store refused";
    EXPECT_TRUE(wait.waiting());
    EXPECT_FALSE(control.isEnabled());
    EXPECT_TRUE(other.isEnabled());

    EditStep<Step> taken;
    EXPECT_FALSE(wait.take(4, &taken)) << "another request's answer";
    ASSERT_TRUE(wait.take(5, &taken));
    EXPECT_EQ(taken.step, Step::Second);
    EXPECT_EQ(taken.what, QStringLiteral("not done"));
    EXPECT_EQ(taken.selectId, 12);
    EXPECT_EQ(taken.selectPath, QStringLiteral("a|b"));
    EXPECT_EQ(taken.oldPath, QStringLiteral("a|c"));
    EXPECT_FALSE(wait.waiting());
    EXPECT_TRUE(control.isEnabled());

    // The next request starts from a clean step: no old path of the last.
    ASSERT_TRUE(wait.await(6, Step::First, nullptr));
    ASSERT_TRUE(wait.take(6, &taken));
    EXPECT_TRUE(taken.oldPath.isEmpty());
}

TEST(EditWait, ADroppedWaitGivesItsStepOnceAndLeavesAnEndedWaitsControlAlone)
{
    QPushButton control;
    EditWait<Step> wait;
    ASSERT_TRUE(wait.await(3, Step::Second, &control));
    const std::optional<EditStep<Step>> dropped = wait.drop();
    ASSERT_TRUE(dropped.has_value());
    EXPECT_EQ(dropped->step, Step::Second);
    EXPECT_TRUE(control.isEnabled());
    EditStep<Step> taken;
    EXPECT_FALSE(wait.take(3, &taken)) << "the dropped wait's answer";

    // The window turned the control off for its own reasons since: a wait
    // dropped again, or ended by an answer earlier, leaves it off.
    ASSERT_TRUE(wait.await(4, Step::First, &control));
    ASSERT_TRUE(wait.take(4, &taken));
    control.setEnabled(false);
    EXPECT_FALSE(wait.drop().has_value());
    EXPECT_FALSE(control.isEnabled());
}

}  // namespace
}  // namespace corvane
