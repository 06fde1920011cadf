#pragma once

#include "devices/DeviceManager.h"
#include "messages/ValueTreeMessage.h"
#include "nodes/INodeStateManager.h"
#include "sync/ThrottledValueTreeSynchroniser.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace corvane::network
{
class NetworkController;
}

/** The service's published view of all its devices: the `Node` > `Devices` tree that every
    control client mirrors. Each device a device manager announces is appended as one child; a
    client whose link is accepted gets the whole tree (104); every later change of the tree goes
    to every accepted client (105, property changes in 50 ms batches, structural changes at once);
    clients' 105s are applied to the tree, property values of `param` nodes only, only values
    the parameter can hold, and only to the param the edit names (its identity record); a client
    whose edit was refused is sent the current value of the param it meant, where that can be
    found. Every refused, unresolvable or malformed edit is logged, rate-limited per peer.

    A message that does not fit the controller's TCP buffer is never skipped silently: a whole tree
    closes that client's link, a structural record closes every client link (each reconnects for a
    fresh tree, since a skipped record would shift the mirrors' child indices), and a property
    batch is sent in parts split at record boundaries.

    Message thread, except that property batches are sent from the synchroniser's timer thread. */
class NetworkDeviceServer : public shared::DeviceManager::Listener, public corvane::network::INodeStateManager::Listener
{
public:
    /** The service's TCP message cap: below the 4 MiB frame cap every peer accepts. */
    static constexpr size_t defaultMaxMessageBytes = 4000000;

    /** Bytes of a 105 before its records: the common header and the block's length. */
    static constexpr size_t messageOverhead = 64;

    /** The refused edits of changed params in one client message whose params are looked up by
        their identity and sent back. A value refused where it stands needs no look-up: its param
        is always sent back, once per message. */
    static constexpr int maxLookUpsPerMessage = 256;

    /** Publishes over the controller, whose TCP send buffer holds `maxMessageBytes`. */
    explicit NetworkDeviceServer (corvane::network::NetworkController& controller,
                                  size_t maxMessageBytes = defaultMaxMessageBytes);

    /** Stops listening everywhere and hands the 105 handler an empty function. */
    ~NetworkDeviceServer() override;

    /** Listens to the manager; devices it already holds are not announced again. */
    void addDeviceManager (shared::DeviceManager* manager);

    /** The main peer link's controller that the tree is published over. */
    corvane::network::NetworkController& getController() noexcept { return controller; }

    /** The published `Devices` tree (shared handle). */
    juce::ValueTree getDevicesTree() { return devices; }

    void deviceAdded (shared::Device* device) override;
    void deviceRemoved (shared::Device* device) override;
    void nodeConnected (corvane::network::INode* node) override;
    void nodeConnectionLost (corvane::network::INode* node) override;

    /** A client removed while its link was up (the service stopping removes every node without
        reporting their links lost) is marked as no longer connected. */
    void nodeRemoved (corvane::network::INode* node) override;

private:
    /** Applies a client's edits; logs each refused, unresolvable or malformed one. */
    void applyClientChanges (const shared::messages::ValueTreeMessage<105>& message);

    void sendChanges (const void* data, size_t size);

    /** Where a buffer too large for one message splits into messages at record boundaries (start
        and length of each part); none when it holds anything but property records, or a record
        that fits no message. */
    std::vector<std::pair<size_t, size_t>> propertyBatchParts (const void* data, size_t size) const;

    bool trySend (const void* data, size_t size);
    void closeEveryClientLink();

    /** Sends one client the values the params hold now, so that its mirror agrees again after a
        change of its was refused. */
    void sendCurrentValues (const juce::Array<juce::ValueTree>& params, int connectionId);

    const size_t maxMessageBytes;
    juce::ValueTree node;
    juce::ValueTree devices;
    std::vector<shared::DeviceManager*> deviceManagers;
    corvane::network::NetworkController& controller;

    /** The accepted client links, for closing them all. */
    std::set<int> clientConnections;
    std::mutex clientConnectionsLock;

    std::unique_ptr<shared::ThrottledValueTreeSynchroniser> synchroniser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NetworkDeviceServer)
};
