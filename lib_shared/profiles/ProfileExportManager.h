#pragma once

#include "parameters/PropertyListener.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <vector>

namespace shared
{
/** The control client's profile export of one device: writes a profile slot of the device to a
    profile file, selecting the slot on the device first when it is not the active one and writing
    once the device reports that it has switched. Message thread only. */
class ProfileExportManager
{
public:
    /** How long a switch to another slot is awaited before that export is abandoned. */
    static constexpr int defaultSwitchTimeoutMs = 10000;

    /** Bound to the `Device` tree the client shows. */
    explicit ProfileExportManager (juce::ValueTree& deviceTree);
    ~ProfileExportManager();

    /** Exports slot `slotIndex` to `file`: at once for the active slot, else after the device has
        switched to it. Nothing happens without an active slot. A newer call replaces a waiting one. */
    void exportProfile (int slotIndex, const juce::File& file);

    /** Writes the device's profile state to the pending export file. Returns whether it was
        written; a failed write leaves an existing file untouched. */
    bool exportToFile();

    /** `State` > `Profiles` of the device, or an invalid tree. */
    juce::ValueTree getProfilesVt();

    /** Told the outcome of every export write (true when the file was written). */
    std::function<void (bool written, const juce::File& file)> onExportFinished;

    /** Told when the device has not reported the switch to another slot in time: that export is
        abandoned and nothing is written; a later export starts afresh. */
    std::function<void (const juce::File& file)> onSwitchTimedOut;

    /** Called after the 0 is written into "profileMgrDone" and before the slot is selected, so
        that the owner can hand the 0 to the device ahead of the selection. */
    std::function<void()> onBeforeSwitch;

    /** Replaces the switch time-out (tests shorten it). */
    void setSwitchTimeout (int milliseconds) noexcept { switchTimeoutMs = milliseconds; }

private:
    /** Makes `next` the waiting listener. The one it replaces may be running its callback (an
        export started from onExportFinished): it is kept until no callback runs. */
    void replaceListener (std::unique_ptr<PropertyListener> next);
    void switchTimedOut();

    struct SwitchTimer;

    juce::File exportFile;
    juce::ValueTree deviceTree;
    std::unique_ptr<PropertyListener> profileManagerDoneListener;
    std::vector<std::unique_ptr<PropertyListener>> retiredListeners;
    int runningCallbacks = 0;
    bool waitingForDevice = false;
    int switchTimeoutMs = defaultSwitchTimeoutMs;
    std::unique_ptr<SwitchTimer> switchTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProfileExportManager)
};
} // namespace shared
