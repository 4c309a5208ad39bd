#pragma once
// The map picture for tests of the frame: counts the redraws it is asked for.
#include "shell/seams.h"

namespace corvane::test {

struct CountingMapScreen : MapScreen {
    int redraws = 0;      // refresh_screen
    int fullRedraws = 0;  // refresh_main_screen
    int clears = 0;       // clear_image
    void refresh_screen() override { ++redraws; }
    void refresh_main_screen() override { ++fullRedraws; }
    void clear_image() override { ++clears; }
};

}  // namespace corvane::test
