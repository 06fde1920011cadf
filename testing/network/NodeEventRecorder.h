#pragma once

#include "nodes/INodeStateManager.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace corvane::test
{
/** Listens to a node-state manager and writes each notification as one line ("added 42",
    "connected 42", "lost 42", "removed 42", "address 42"), so tests can check what happened and
    in which order. An optional function runs on every nodeAdded (for instance to connect). */
class NodeEventRecorder : public corvane::network::INodeStateManager::Listener
{
public:
    void nodeAdded (corvane::network::INode* node) override;
    void nodeRemoved (corvane::network::INode* node) override;
    void nodeAddressUpdated (corvane::network::INode* node) override;
    void nodeConnected (corvane::network::INode* node) override;
    void nodeConnectionLost (corvane::network::INode* node) override;

    /** Every line so far. */
    std::vector<juce::String> events;

    /** The TCP address ("host:port") each node had when it was added, in order. */
    std::vector<juce::String> addedAddresses;

    /** Whether a line equal to the text was written. */
    bool contains (const juce::String& line) const;

    /** When not 0, only notifications about the node with this id are recorded: other programs
        on the same zeroconf service type (other tests, or a registration still being withdrawn)
        then cannot disturb what a test checks. */
    juce::int64 onlyNodeId = 0;

    /** Further node ids recorded besides onlyNodeId (a server that came back as another node). */
    std::vector<juce::int64> alsoNodeIds;

    /** Runs on every recorded nodeAdded, after the line is written. */
    std::function<void (corvane::network::INode*)> onNodeAdded;

private:
    bool isWatched (corvane::network::INode* node) const;
    void record (const char* what, corvane::network::INode* node);
};
} // namespace corvane::test
