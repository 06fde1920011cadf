/*
 * Follows one server node. It owns the mirror tree (typed IDs::Node) that a
 * NodeValueTreeSynchroniser keeps in step, listens to the node for link loss and destruction, and
 * logs each measure message received.
 */
#include "sync/ServerNodeWithDevices.h"

#include "messages/SoundIdMeasureMessage.h"
#include "model/IDs.h"

namespace shared
{
ServerNodeWithDevices::ServerNodeWithDevices (corvane::network::INode* nodeToFollow,
                                              corvane::network::NetworkController& controller)
    : mirror (IDs::Node)
    , node (nodeToFollow)
{
    nodeSynchroniser = std::make_unique<NodeValueTreeSynchroniser> (node, controller, mirror);
    node->addListener (this);
    node->getMessageMap().registerMessageHandler<messages::SoundIdMeasureMessage> (
        [] (const messages::SoundIdMeasureMessage&) { juce::Logger::writeToLog ("SoundIdMeasureMessage received"); });
}

ServerNodeWithDevices::~ServerNodeWithDevices()
{
    juce::Logger::writeToLog ("~ServerNodeWithDevices");

    // node is null once nodeDestroyed has run, and then there is no listener left to remove.
    if (node != nullptr)
        node->removeListener (this);

    nodeSynchroniser.reset();
}

void ServerNodeWithDevices::nodeUpdated (const corvane::network::NodeState& state)
{
    // Only a lost connection is acted on; a reconnect waits for the next whole tree to refill the
    // mirror.
    if (state.connected)
        return;

    // A lost link leaves nothing to trust in the mirror; the next whole tree rebuilds it.
    if (nodeSynchroniser != nullptr)
        nodeSynchroniser->connectionLost();

    mirror.removeAllChildren (nullptr);
    log();
}

void ServerNodeWithDevices::nodeDestroyed()
{
    // The synchroniser's destructor dereferences the node to remove its handlers, so it is
    // destroyed before the node pointer is dropped.
    nodeSynchroniser.reset();
    node = nullptr;
}

void ServerNodeWithDevices::log() const
{
    const auto id = node != nullptr ? juce::String (node->getNodeId()) : juce::String ("?");
    juce::Logger::writeToLog ("Node " + id + ": tree: " + mirror.toXmlString());
}
} // namespace shared
