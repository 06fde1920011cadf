#pragma once

#include "devices/NetworkDeviceClient.h"

#include <juce_events/juce_events.h>

#include <functional>

/** Waits for a device to confirm a profile command (save, import, switch …).

    Create it right before sending the command, on the device's `Profiles` tree in the client's
    mirror (the tree below a `Node` that NetworkDeviceClient keeps):

        watcher = std::make_unique<ProfileOperationWatcher> (deviceClient, profiles,
                                                             [this] (bool confirmed) { ... });
        if (watcher->isWatching())
            sendTheCommand();

    The constructor writes 0 into the `value` of the "profileMgrDone" param and has the mirror
    hand that record to the node's link at once, so it reaches the service ahead of a command sent
    right after it on the same link. The device then reports the finished operation with a value
    above 0, which is a change in the mirror even when the device's last report had the same value.

    The callback runs once, on the message thread and outside the tree notification: with true on
    the first change of "profileMgrDone" to a value above 0, or with false after the time-out (the
    log line "Profile operation not confirmed"). It may destroy the watcher. Destroying the watcher
    earlier ends the wait without a call. Without a "profileMgrDone" param nothing is written,
    isWatching() is false and the callback never runs. Message thread only.
*/
class ProfileOperationWatcher : private juce::ValueTree::Listener, private juce::Timer, private juce::AsyncUpdater
{
public:
    static constexpr int defaultTimeoutMs = 10000;

    ProfileOperationWatcher (shared::NetworkDeviceClient& client, const juce::ValueTree& profiles,
                             std::function<void (bool confirmed)> onFinished, int timeoutMs = defaultTimeoutMs);
    ~ProfileOperationWatcher() override;

    /** False when the tree has no "profileMgrDone" param: nothing is awaited then. */
    bool isWatching() const noexcept { return doneParam.isValid(); }

    /** Whether the wait has ended (the callback has run or is about to). */
    bool hasFinished() const noexcept { return finished; }

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void timerCallback() override;
    void handleAsyncUpdate() override;
    void finish (bool confirmed);

    juce::ValueTree doneParam;
    std::function<void (bool)> callback;
    bool finished = false, result = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProfileOperationWatcher)
};
