#include "sync/OnDemandTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace
{
using shared::OnDemandTimer;

constexpr int periodMs = 10;

/** Waits for a condition with a generous bound. */
bool waitUntil (const std::function<bool()>& condition)
{
    for (int i = 0; i < 2000 && !condition(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    return condition();
}

TEST (OnDemandTimer, TicksOnlyWhenArmedAndSleepsAgainAfterwards)
{
    std::atomic<int> ticks{0};
    OnDemandTimer timer ("test timer", periodMs, [&] { ++ticks; });

    std::this_thread::sleep_for (std::chrono::milliseconds (5 * periodMs));
    EXPECT_EQ (ticks.load(), 0);

    // Arms never give more ticks than they were, and the ticks stop once they are served.
    timer.arm();
    timer.arm();
    timer.arm();
    ASSERT_TRUE (waitUntil ([&] { return ticks.load() >= 1; }));
    std::this_thread::sleep_for (std::chrono::milliseconds (5 * periodMs));
    const auto served = ticks.load();
    EXPECT_LE (served, 3);
    std::this_thread::sleep_for (std::chrono::milliseconds (5 * periodMs));
    EXPECT_EQ (ticks.load(), served);

    timer.arm();
    ASSERT_TRUE (waitUntil ([&] { return ticks.load() == served + 1; }));
}

// Work stored while a tick's callback runs is not left waiting: the arm made then gives one more
// tick (the callback re-arms three times here, as a caller storing work during a tick would).
TEST (OnDemandTimer, AnArmDuringATickGivesTheNextTick)
{
    std::atomic<int> ticks{0};
    std::unique_ptr<OnDemandTimer> timer;
    timer = std::make_unique<OnDemandTimer> ("test timer", periodMs,
                                             [&]
                                             {
                                                 if (++ticks < 4)
                                                     timer->arm();
                                             });
    timer->arm();
    ASSERT_TRUE (waitUntil ([&] { return ticks.load() == 4; }));

    // Destroyed while armed: it returns without waiting for the tick.
    timer->arm();
    timer.reset();
}
} // namespace
