#pragma once

#include "polling/PollingClockTimer.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <unordered_map>
#include <vector>

class CorvaneDeviceControlsManager;
class MeterServer;

/** The compact device's change poller: every 10 ms it drains the device's change queue, calling
    the handler registered for each reported parameter key (type << 16 | parameter id << 8 |
    instance), then has the meter server broadcast. A drain takes at most `maximumChangesPerTick`
    entries and goes on at the next tick, so a device that keeps reporting cannot hold the
    message thread. A failed change read stops the poller for good. It ticks on every second tick
    of the clock that the other devices' pollers share, so one kernel timer wakes the message
    thread for every device. Message thread only.
*/
class CorvaneDeviceSynchroniser : public UacLib::PollingClockTimer
{
public:
    /** Entries read per tick at most. */
    static constexpr int maximumChangesPerTick = 64;

    /** The polling period: every second tick of the shared clock. */
    static constexpr int intervalMs = 2 * UacLib::PollingClock::intervalMs;

    explicit CorvaneDeviceSynchroniser (CorvaneDeviceControlsManager* controlsManager);
    ~CorvaneDeviceSynchroniser() override;

    /** Drains the change queue, then broadcasts the meters. */
    void timerCallback() override;

    /** Reads change entries until the device has no more, the reply is short, a read fails or the
        per-tick limit is reached; calls the handler of each known key. */
    void fetchUpdatedParameters();

    /** The key of a vendor parameter. */
    static uint32_t parameterKey (uint8_t type, uint8_t parameterId, uint8_t instance) noexcept
    {
        return (uint32_t) type << 16 | (uint32_t) parameterId << 8 | instance;
    }

    /** Set by the interface once its meter server exists; not owned. */
    MeterServer* meterServer = nullptr;

    /** One handler per parameter key; models add theirs with emplace, so the first one stays. */
    std::unordered_map<uint32_t, std::function<void (int)>> handlers;

private:
    CorvaneDeviceControlsManager* controlsManager;
    std::vector<uint8_t> entry; ///< one change entry, reused by every read

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneDeviceSynchroniser)
};
