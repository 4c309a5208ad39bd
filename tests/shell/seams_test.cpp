// Hooks: an unfilled hook does nothing and returns its fallback.
#include "shell/seams.h"

#include <gtest/gtest.h>

namespace corvane {
namespace CORVANE_TU {

TEST(HookTest, UnfilledHooksReturnTheirFallbackAndFilledOnesForward)
{
    Seams seams;
    EXPECT_NO_THROW(seams.monitor.refresh_alarm());
    EXPECT_TRUE(seams.shell.FormCloseQuery());
    EXPECT_FALSE(seams.shell.rightDenied(RightOptions));
    EXPECT_FALSE(seams.intake.connect_remote2());

    // Starts at -1, a number the test never sends, so an undelivered call can be told from the
    // later delivery of 7.
    int got = -1;
    struct NetImage : IntakeHalvorn {
        explicit NetImage(int& got) : got_(got) {}
        void refresh_mess_halvorn() override {}
        void reset_status_halvorn() override {}
        void put_net(int state) override { got_ = state; }
        int& got_;
    } halvorn{got};
    seams.intake.put_net(7);
    EXPECT_EQ(got, -1);
    // From here put_net reaches the local object through its address, so it must not be called
    // once halvorn is gone.
    seams.intake.halvorn = &halvorn;
    seams.intake.put_net(7);
    EXPECT_EQ(got, 7);
    seams.shell.FormCloseQuery.set([] { return false; });
    EXPECT_FALSE(seams.shell.FormCloseQuery());
    // Unfilled again: the fallback true is back in place of the lambda's false.
    seams.shell.FormCloseQuery.reset();
    EXPECT_TRUE(seams.shell.FormCloseQuery());
}

}  // namespace
}  // namespace corvane
