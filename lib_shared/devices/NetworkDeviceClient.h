#pragma once

#include "devices/DeviceManager.h"
#include "messages/SoundIdUiMessageHandler.h"
#include "nodes/INodeStateManager.h"
#include "sync/ServerNodeWithDevices.h"

#include <map>
#include <memory>

namespace shared
{
/** The client's mirror of every service node: one record per known node, the mirrors of the
    connected nodes as the children of one `Nodes` tree, and the relay of the SoundID messages
    108 to 112 to the window manager. It never adds devices to its device list. Message thread
    only.
*/
class NetworkDeviceClient : public DeviceManager, public corvane::network::INodeStateManager::Listener
{
public:
    /** Follows the controller's nodes; the command manager and the receiver may be null. */
    NetworkDeviceClient (corvane::network::NetworkController& controller, CommandManager* commandManager,
                         SoundIdUiMessageHandler* soundIdHandler);

    /** Stops following the nodes, takes its handlers off their maps and drops every record. */
    ~NetworkDeviceClient() override;

    /** The mirrors of the connected service nodes (the record's own trees, not copies). */
    juce::ValueTree& getConnectedNodes() noexcept { return connectedNodes; }

    /** Installs the receiver of 108 to 112, or removes it with null. */
    void setSoundIdUiMessageHandler (SoundIdUiMessageHandler* handler) noexcept { soundIdHandler = handler; }

    /** The record of a node, or null. The record belongs to this client and is destroyed when
        the node is removed (its goodbye, a lost server, or this client's end): look it up again
        after pumping messages rather than keep the pointer; keep its mirror tree, which stays
        valid, where the tree is what matters. */
    ServerNodeWithDevices* getRecord (juce::int64 nodeId) const;

    /** Sends the pending property edits of that node's mirror at once (see
        NodeValueTreeSynchroniser::sendPendingChanges); false when the node has no synchroniser. */
    bool sendPendingChanges (juce::int64 nodeId) const;

    void nodeAdded (corvane::network::INode* node) override;
    void nodeRemoved (corvane::network::INode* node) override;
    void nodeConnected (corvane::network::INode* node) override;
    void nodeConnectionLost (corvane::network::INode* node) override;

private:
    void registerHandlers (corvane::network::INode* node);

    /** Registers a handler that hands a SoundID relay to the receiver installed when it arrives
        (dropped while none is). */
    template <typename Message, typename Call>
    void relay (corvane::network::MessageClientMap& map, corvane::network::INode* node, Call call)
    {
        map.registerMessageHandler<Message> (
            [this, node, call] (const Message& message)
            {
                if (soundIdHandler != nullptr)
                    call (*soundIdHandler, node, message);
            });
    }

    static void removeHandlers (corvane::network::INode* node);
    juce::ValueTree findRegistryNode (juce::int64 nodeId) const;
    void logRegistry() const;

    juce::ValueTree nodeRegistry;
    juce::ValueTree connectedNodes;
    std::map<juce::int64, std::unique_ptr<ServerNodeWithDevices>> records;
    std::map<juce::int64, corvane::network::INode*> nodes;
    corvane::network::INodeStateManager* nodeManager;
    SoundIdUiMessageHandler* soundIdHandler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NetworkDeviceClient)
};
} // namespace shared
