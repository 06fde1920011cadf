/*
 * Routes meter frames to listeners. The constructor puts a Frame handler on the controller's map,
 * and nodeAdded puts one on each new node's map. Every handler calls deliver, which filters
 * listeners by node uid, device key and group index. nodesWithHandler records which node maps
 * carry a handler so the destructor can clear them; nodeRemoved only forgets the node.
 */
#include "meters/MeterClient.h"

#include "controller/NetworkController.h"
#include "messages/MeterDataMessage.h"

namespace shared
{
using Frame = messages::MeterDataMessage<107>;

MeterClient::MeterClient (corvane::network::NetworkController& controller)
    : nodeManager (&controller.getNodeManager())
    , networkController (controller)
{
    registerHandlers (networkController.getMessageHandlers());

    if (nodeManager != nullptr)
        nodeManager->addListener (this);
}

MeterClient::~MeterClient()
{
    if (nodeManager != nullptr)
        nodeManager->removeListener (this);

    // Registering a null handler replaces the lambda that captured this, so no map keeps a pointer
    // to a destroyed client.
    networkController.getMessageHandlers().registerMessageHandler<Frame> (nullptr);

    for (auto* node : nodesWithHandler)
        node->getMessageMap().registerMessageHandler<Frame> (nullptr);
}

void MeterClient::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void MeterClient::removeListener (Listener* listener)
{
    listeners.removeAllInstancesOf (listener);
}

void MeterClient::registerHandlers (corvane::network::MessageClientMap& map)
{
    map.registerMessageHandler<Frame> ([this] (const Frame& frame)
                                       { deliver (frame.nodeUid, frame.deviceKey, frame.values); });
}

void MeterClient::nodeAdded (corvane::network::INode* node)
{
    if (node == nullptr)
        return;

    registerHandlers (node->getMessageMap());
    // The set ignores duplicates, so a node added twice is cleared only once in the destructor.
    nodesWithHandler.insert (node);
}

void MeterClient::nodeRemoved (corvane::network::INode* node)
{
    // The node's map goes with the node.
    nodesWithHandler.erase (node);
}

void MeterClient::deliver (juce::int64 nodeUid, int deviceKey, const std::vector<juce::var>& groups)
{
    // Listeners added during the delivery wait for the next frame.
    const auto snapshot = listeners;

    for (auto* listener : snapshot)
    {
        if (!listeners.contains (listener) || listener->nodeUid != nodeUid || listener->deviceKey != deviceKey)
            continue;

        // A listener that asks for a group the frame lacks misses this frame alone; the others
        // still get theirs.
        if (!juce::isPositiveAndBelow (listener->groupIndex, (int) groups.size()))
            continue;

        // A group whose value is not an array is skipped. Example: with 3 groups in the frame, a
        // listener with groupIndex 3 already failed the range check above.
        if (const auto* levels = groups[(size_t) listener->groupIndex].getArray())
            listener->meterGroupData (*levels);
    }
}
} // namespace shared
