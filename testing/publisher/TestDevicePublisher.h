#pragma once

#include "controller/NetworkController.h"
#include "nodes/INodeStateManager.h"
#include "sync/ThrottledValueTreeSynchroniser.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <vector>

namespace corvane::test
{
/** A small stand-in for the device service's publisher, for tests of the client side: it holds
    a published `Node` > `Devices` tree, sends the whole tree (104) to every node that connects,
    applies the property changes that clients send (105) and sends its own tree's changes to
    every client (105). Runs on the message thread, beside a controller in the Server role.
*/
class TestDevicePublisher : public corvane::network::INodeStateManager::Listener
{
public:
    explicit TestDevicePublisher (corvane::network::NetworkController& controller);
    ~TestDevicePublisher() override;

    /** The published `Node` tree (uid = the controller's node id). */
    juce::ValueTree& getTree() noexcept { return tree; }

    /** The `Devices` child of the published tree. */
    juce::ValueTree getDevices() const;

    /** Sends one meter frame of a device to every connected node (datagram). */
    void sendMeters (int deviceKey, std::vector<juce::var> groups);

    /** Records from now on what clients answer to the SoundID relays and the device commands
        they send: "108 {answer}", "109 {accepted, mode, name, index}" and
        "106 {command, key, value as JSON}", in the order they arrive. */
    void recordSoundIdReplies();

    /** The replies recorded so far. */
    const juce::StringArray& getSoundIdReplies() const noexcept { return soundIdReplies; }

    /** Sends a marker from the client over its link and runs the message loop until this
        publisher has handled it. A link delivers in order, so whatever the client sent before is
        here by then (recorded or applied): the known point for a check that nothing more came.
        The marker is a message type that only travels from a service to its clients, handled
        here for the wait alone and never recorded. False when it did not arrive within the
        generous bound (or the client's link is down). */
    bool receivedEverythingSentBy (corvane::network::NetworkController& client);

    /** The other way: sends a marker to the client and runs the message loop until the client
        has handled it, so the client has handled whatever this publisher sent before. The
        marker is a device command, which only travels from a client to its service. */
    bool deliveredEverythingSentTo (corvane::network::NetworkController& client);

    /** Sends a message (a SoundID relay, for instance) by TCP to every connected client. */
    template <typename MessageType> void sendToClients (MessageType& message)
    {
        controller.sendMessage (message, corvane::network::NetworkController::ToAllConnections, -1);
    }

    void nodeConnected (corvane::network::INode* node) override;

private:
    corvane::network::NetworkController& controller;
    juce::StringArray soundIdReplies;
    bool recordingSoundId = false;
    juce::ValueTree tree;
    std::unique_ptr<shared::ThrottledValueTreeSynchroniser> synchroniser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestDevicePublisher)
};
} // namespace corvane::test
