// The frame clock of the animations: frames at their rate from a faster window refresh of any
// rate, no burst after a stall, nothing while stopped, the refresh of a shown window in place of a
// timer, and the timer while nothing is shown.

#include "testing/MessagePump.h"
#include "testing/XErrorTolerance.h"
#include "widgets/VBlankFrameClock.h"

#include <gtest/gtest.h>

namespace
{
using corvane::test::pumpUntil;

/** A clock at 25 frames a second that counts its frames. */
struct CountingClock
{
    int frames = 0;
    VBlankFrameClock clock{25, [this] { ++frames; }};
};

/** Refresh ticks at `hz` from `startMs` for `durationMs`; returns the time after the last. */
double tick (VBlankFrameClock& clock, double startMs, double hz, double durationMs)
{
    const auto period = 1000.0 / hz;
    auto now = startMs;

    for (; now < startMs + durationMs; now += period)
        clock.refreshTick (now);

    return now;
}

// The refresh runs at whatever rate the display has, always above the frames' 25 a second: two
// seconds of it give 50 frames, whichever rate, with at most one frame of difference at the end.
TEST (VBlankFrameClock, AnyRefreshRateGivesTheFrameRate)
{
    for (const auto hz : {100.0, 60.0, 75.0, 144.0, 30.0})
    {
        SCOPED_TRACE (hz);
        CountingClock c;
        c.clock.start();
        tick (c.clock, juce::Time::getMillisecondCounterHiRes(), hz, 2000.0);
        EXPECT_NEAR (c.frames, 50, 1);
    }
}

// After a second without refresh (a blocked message thread, a window not refreshed) the frames
// go on from then: one frame, not the 25 missed ones in a burst; and a stopped clock runs none.
TEST (VBlankFrameClock, NoBurstAfterAStallAndNoFramesWhileStopped)
{
    CountingClock c;
    c.clock.start();
    auto now = tick (c.clock, juce::Time::getMillisecondCounterHiRes(), 100.0, 200.0);
    const auto beforeStall = c.frames;
    now = tick (c.clock, now + 1000.0, 100.0, 30.0);
    EXPECT_EQ (c.frames, beforeStall + 1);

    c.clock.stop();
    const auto whenStopped = c.frames;
    tick (c.clock, now, 100.0, 500.0);
    EXPECT_EQ (c.frames, whenStopped);
}

// A component on a shown window: the window's refresh runs the frames, and the clock has no timer
// of its own. Off the window (its window gone) the timer takes over; a deleted component leaves
// the clock by itself.
TEST (VBlankFrameClock, RidesOnTheRefreshOfAShownWindowAndOnATimerOtherwise)
{
    corvane::test::tolerateXErrors();
    CountingClock c;
    auto content = std::make_unique<juce::Component>();
    juce::Component window;
    window.setBounds (100, 100, 200, 100);
    window.addChildComponent (*content);

    c.clock.attach (*content);
    c.clock.start();
    EXPECT_FALSE (c.clock.isOnWindowRefresh());

    window.addToDesktop (0);
    window.setVisible (true);
    EXPECT_TRUE (c.clock.isOnWindowRefresh());
    const auto shownFrom = c.frames;
    EXPECT_TRUE (pumpUntil ([&] { return c.frames >= shownFrom + 3; }));

    window.removeChildComponent (content.get());
    EXPECT_FALSE (c.clock.isOnWindowRefresh());
    const auto hiddenFrom = c.frames;
    EXPECT_TRUE (pumpUntil ([&] { return c.frames >= hiddenFrom + 3; }));

    content.reset();
    EXPECT_EQ (c.clock.getNumAttached(), 0);
}
} // namespace
