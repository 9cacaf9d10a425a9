#include "browse/AutoRepeat.h"

#include <gtest/gtest.h>

// Held down: one step on the press, the next on the eleventh tick (about 550 ms), then every tick.
TEST(AutoRepeat, RepeatsAfterTenTicksThenEveryTick)
{
    AutoRepeat repeat;
    repeat.press();
    std::vector<int> actedOn;
    for (int tick = 1; tick <= 14; ++tick)
        if (repeat.tick())
            actedOn.push_back(tick);
    EXPECT_EQ(actedOn, (std::vector<int>{11, 12, 13, 14}));
    repeat.release();
    EXPECT_FALSE(repeat.tick());
    // A new press waits again.
    repeat.press();
    EXPECT_FALSE(repeat.tick());
}
