/*
 * Writes node-state notifications as "what id" lines, filtered by node id; nodeAdded also keeps
 * the node's address and runs the optional callback. Every listener method goes through record,
 * which checks isWatched first.
 */
#include "NodeEventRecorder.h"

#include "core/Node.h"

#include <algorithm>

namespace corvane::test
{
bool NodeEventRecorder::isWatched (corvane::network::INode* node) const
{
    // An onlyNodeId of 0 lets every node pass; onlyNodeId 42 with alsoNodeIds {57} passes 42 and
    // 57 and drops 9.
    const auto id = node->getNodeId();
    return onlyNodeId == 0 || id == onlyNodeId ||
           std::find (alsoNodeIds.begin(), alsoNodeIds.end(), id) != alsoNodeIds.end();
}

void NodeEventRecorder::record (const char* what, corvane::network::INode* node)
{
    if (isWatched (node))
        events.push_back (juce::String (what) + " " + juce::String (node->getNodeId()));
}

void NodeEventRecorder::nodeAdded (corvane::network::INode* node)
{
    record ("added", node);

    if (!isWatched (node))
        return;

    // A concrete Node gives its TCP address; any other INode falls back to getAddress.
    auto* concrete = dynamic_cast<corvane::network::Node*> (node);
    addedAddresses.push_back (concrete != nullptr ? concrete->getTcpAddress().toString() : node->getAddress());

    if (onNodeAdded)
        onNodeAdded (node);
}

void NodeEventRecorder::nodeRemoved (corvane::network::INode* node)
{
    record ("removed", node);
}

void NodeEventRecorder::nodeAddressUpdated (corvane::network::INode* node)
{
    record ("address", node);
}

void NodeEventRecorder::nodeConnected (corvane::network::INode* node)
{
    record ("connected", node);
}

void NodeEventRecorder::nodeConnectionLost (corvane::network::INode* node)
{
    record ("lost", node);
}

bool NodeEventRecorder::contains (const juce::String& line) const
{
    return std::find (events.begin(), events.end(), line) != events.end();
}
} // namespace corvane::test
