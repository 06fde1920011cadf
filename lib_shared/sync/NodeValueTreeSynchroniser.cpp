/*
 * Mirrors one remote node's tree. Whole trees (message 104) replace the mirror's content in place,
 * and change records (105) are applied without echoing them. Local property edits collected by a
 * ThrottledValueTreeSynchroniser are sent back to the node as 105 messages. The ready flag ties
 * these together: installWholeTree clears it while rebuilding, connectionLost clears it, and send
 * drops edits while it is false.
 */
#include "sync/NodeValueTreeSynchroniser.h"

#include "controller/NetworkController.h"
#include "core/BinaryFormReader.h"
#include "messages/ValueTreeMessage.h"

namespace shared
{
using corvane::network::BinaryFormReader;
using WholeTree = messages::ValueTreeMessage<104>;
using Changes = messages::ValueTreeMessage<105>;

NodeValueTreeSynchroniser::NodeValueTreeSynchroniser (corvane::network::INode* nodeToFollow,
                                                      corvane::network::NetworkController& controller,
                                                      juce::ValueTree& mirrorTree)
    : mirror (mirrorTree)
    , node (nodeToFollow)
    , networkController (controller)
{
    // Only property changes are collected, and with named edit targets each edit is preceded by an
    // identity record naming its node; the callback hands the encoded records to send.
    synchroniser = std::make_unique<ThrottledValueTreeSynchroniser> (
        mirror, [this] (const void* data, size_t size) { send (data, size); },
        ThrottledValueTreeSynchroniser::propertyChangesOnly, ThrottledValueTreeSynchroniser::EditTargets::named);

    auto& map = node->getMessageMap();
    map.registerMessageHandler<WholeTree> ([this] (const WholeTree& message) { installWholeTree (message.data); });
    map.registerMessageHandler<Changes> ([this] (const Changes& message) { applyChanges (message.data); });
}

NodeValueTreeSynchroniser::~NodeValueTreeSynchroniser()
{
    // The synchroniser goes first, since its send callback uses this object; the handlers are then
    // replaced with null so the node stops calling into it.
    synchroniser.reset();

    auto& map = node->getMessageMap();
    map.registerMessageHandler<WholeTree> (nullptr);
    map.registerMessageHandler<Changes> (nullptr);
}

void NodeValueTreeSynchroniser::installWholeTree (const juce::MemoryBlock& data)
{
    // ready is false while the mirror is emptied and refilled, so a send running meanwhile drops
    // its records.
    ready = false;
    mirror.removeAllChildren (nullptr);
    mirror.removeAllProperties (nullptr);

    BinaryFormReader reader (data.getData(), data.getSize());
    juce::ValueTree received;

    if (!reader.readTree (received) || !received.isValid())
    {
        juce::Logger::writeToLog ("Unreadable device tree from node " + juce::String (node->getNodeId()));
        // An unreadable tree still sets ready, leaving an empty mirror whose later edits are sent.
        ready = true;
        return;
    }

    // The mirror object stays the same, so every holder of it keeps a valid reference. Its
    // root properties are set without the synchroniser, which would otherwise send them back.
    for (int i = 0; i < received.getNumProperties(); ++i)
    {
        const auto name = received.getPropertyName (i);
        mirror.setPropertyExcludingListener (synchroniser->getTreeListener(), name, received.getProperty (name),
                                             nullptr);
    }

    // Each child is detached from the received tree before it is appended, because a ValueTree
    // child can have only one parent; taking index 0 every time keeps the children in order.
    while (received.getNumChildren() > 0)
    {
        auto child = received.getChild (0);
        received.removeChild (0, nullptr);
        mirror.appendChild (child, nullptr);
    }

    ready = true;
}

void NodeValueTreeSynchroniser::applyChanges (const juce::MemoryBlock& data)
{
    // Passing the synchroniser's listener keeps the applied records from being collected as local
    // edits and sent back.
    ThrottledValueTreeSynchroniser::applyChange (mirror, data.getData(), data.getSize(),
                                                 synchroniser->getTreeListener());
}

void NodeValueTreeSynchroniser::send (const void* data, size_t size)
{
    // Runs on the synchroniser's timer thread; edits made before the first whole tree (or after
    // the link was lost) are dropped.
    if (!ready)
        return;

    Changes message;
    message.data = juce::MemoryBlock (data, size);

    // An exception from sending is logged and those records are lost, rather than propagating into
    // the timer thread.
    try
    {
        networkController.sendMessage (message, corvane::network::NetworkController::ToConnection,
                                       node->getConnectionId());
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog ("Tree changes not sent: " + juce::String (e.what()));
    }
}
} // namespace shared
