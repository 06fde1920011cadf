#pragma once

#include "polling/PollingClock.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace UacLib
{
/** A device's 5 ms message-thread timer: every tick runs the state-synchroniser function (one
    read of the change register), every second tick calls the listeners (the meter server). The
    ticks come from the clock that all devices' pollers share.

    It starts ticking with start(), or as soon as its first listener is added; stop() and the
    destructor silence it. */
class PollingTimer : private PollingClock::Subscriber
{
public:
    /** Called on the message thread every second tick (10 ms). */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void pollingTimerCallback() = 0;
    };

    static constexpr int intervalMs = PollingClock::intervalMs;

    PollingTimer() = default;
    ~PollingTimer() override;

    void start();
    void stop();

    /** Adds a listener once; the first listener starts the timer unless stop() was called. */
    void addListener (Listener*);

    /** Removes a listener; without listeners the timer stops. */
    void removeListener (Listener*);

    /** Installs the function run on every tick, replacing an earlier one. */
    void addStateSynchroniser (std::function<void()> function);

    bool isTicking() const { return PollingClock::isSubscribed (this); }

    /** One tick; the clock calls it every 5 ms. */
    void timerCallback();

private:
    void pollingClockTick() override { timerCallback(); }

    juce::ListenerList<Listener> listeners;
    bool running = true;
    uint32_t tickCount = 0;
    std::function<void()> stateSynchroniser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PollingTimer)
};
} // namespace UacLib
