#pragma once

#include "controller/NetworkController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The requests the client's menu sends to the shown device's own service: a SoundID profile the
    user picks, and the start of the firmware updater. A request that cannot go (no device, its
    service not connected, a file that cannot be read or is too large) is logged and dropped.
    Message thread. */
class DeviceServiceRequests
{
public:
    /** `deviceTree` gives the shown device's tree (invalid without one) at the time of a request. */
    DeviceServiceRequests (corvane::network::NetworkController& networkController,
                           std::function<juce::ValueTree()> deviceTree);

    /** Asks for a SoundID profile file and sends it once chosen. */
    void chooseAndSendSoundIdProfile();

    /** Sends the file's bytes as a SoundID profile; an empty file path sends nothing. */
    void sendSoundIdProfile (const juce::File& file);

    /** Asks the device's service to start the firmware updater, when the device came from one. */
    void requestFirmwareUpdate();

    /** The largest SoundID profile sent: a peer message carrying it stays within the frame every
        peer accepts. */
    static constexpr juce::int64 maximumSoundIdProfileSize = 4000000 - 4096;

private:
    void sendToDeviceNode (int commandId, juce::var value, const juce::String& what);

    corvane::network::NetworkController& networkController;
    std::function<juce::ValueTree()> deviceTree;
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DeviceServiceRequests)
    JUCE_DECLARE_NON_COPYABLE (DeviceServiceRequests)
};
