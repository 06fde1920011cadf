#pragma once

#include "core/RetryClock.h"

#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace corvane::network::test
{
/** A retry clock that stands still until the test moves it: the pauses of a controller's retries
    are then seen as scheduled, in their order, without waiting for them. Message thread. */
class ManualRetryClock : public RetryClock
{
public:
    juce::int64 getMilliseconds() const override { return now; }

    void callAfterDelay (int delayMs, std::function<void()> function) override
    {
        calls.emplace (std::make_pair (now + delayMs, nextOrder++), std::move (function));
    }

    /** Moves the time on to the earliest call that waits and runs it; false when none waits. */
    bool runNext()
    {
        if (calls.empty())
            return false;

        auto next = calls.extract (calls.begin());
        now = next.key().first;
        next.mapped()();
        return true;
    }

    /** Runs the waiting calls in order until the condition holds; returns how far the time
        moved, or nothing when no call was left. */
    std::optional<juce::int64> runUntil (const std::function<bool()>& condition)
    {
        const auto from = now;

        while (!condition())
            if (!runNext())
                return std::nullopt;

        return now - from;
    }

    /** Moves the time on by that much, running every call that falls due meanwhile, in order. */
    void advance (juce::int64 milliseconds)
    {
        const auto until = now + milliseconds;

        while (!calls.empty() && calls.begin()->first.first <= until)
            runNext();

        now = until;
    }

    /** How many calls wait to be run. */
    int waiting() const { return (int) calls.size(); }

private:
    juce::int64 now = 0;
    juce::int64 nextOrder = 0;
    std::map<std::pair<juce::int64, juce::int64>, std::function<void()>> calls; ///< (due, order) -> call
};
} // namespace corvane::network::test
