#pragma once

#include "devices/MessageBroadcaster.h"
#include "messages/MeterDataMessage.h"
#include "meters/MeterGroupDescription.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <vector>

namespace shared
{
class Device;
}

/** Publishes a device's meter groups in its tree (`Meters` > `MtrGrp`) and sends the current
    levels of all groups to the connected clients as one datagram (message 107). It becomes ready
    once the device tree hangs under a `Node` (the device is published), which gives the node uid
    and device key the frames carry; until then no level is read or sent. Message thread only.
*/
class MeterServer : private juce::ValueTree::Listener
{
public:
    /** Finds or appends the device tree's `Meters` node, and becomes ready at once when the tree is
        already published. */
    MeterServer (shared::Device& device, corvane::network::MessageBroadcaster& broadcaster);
    ~MeterServer() override;

    /** Registers a group read by `getter`; a description with key -1 gets the next group number
        and its `MtrGrp` node. Returns the group's key. */
    int createMeterGroup (shared::MeterGroupDescription description, std::function<juce::var()> getter);

    /** Reads every group and, while a client is connected, sends them. Nothing before ready. */
    void broadcastMeteringData();

    /** Whether the node uid and device key are known. */
    bool isReady() const noexcept { return ready; }

private:
    struct MeterGroup
    {
        std::function<juce::var()> getter;
        shared::MeterGroupDescription description;
    };

    void valueTreeParentChanged (juce::ValueTree&) override;
    void updateReadiness();

    bool ready = false;
    juce::ValueTree metersNode;
    juce::ValueTree deviceTree;
    corvane::network::MessageBroadcaster& broadcaster;
    shared::messages::MeterDataMessage<107> message;
    std::vector<std::unique_ptr<MeterGroup>> groups;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterServer)
};
