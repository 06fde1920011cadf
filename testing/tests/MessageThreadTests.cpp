/*
 * Tests the message pump: callbacks posted from another thread run on the message thread while
 * pumpUntil waits, and pumpUntil reports false for a condition that never holds.
 */
#include "testing/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

TEST (MessageThread, WorkPostedFromAnotherThreadRunsOnTheMessageThreadThroughThePump)
{
    std::atomic<int> runs { 0 };
    std::atomic<bool> ranOnMessageThread { false };

    std::thread poster ([&] {
        for (int i = 0; i < 3; ++i)
            juce::MessageManager::callAsync ([&] {
                ranOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
                ++runs;
            });
    });
    // Joined before pumping, so all three callbacks are queued when the wait starts.
    poster.join();

    EXPECT_TRUE (corvane::test::pumpUntil ([&] { return runs == 3; }));
    EXPECT_TRUE (ranOnMessageThread);
}

TEST (MessageThread, PumpReportsAConditionThatNeverHolds)
{
    EXPECT_FALSE (corvane::test::pumpUntil ([] { return false; }, 50));
}
