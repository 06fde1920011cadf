#pragma once

#include "sync/NodeValueTreeSynchroniser.h"

namespace shared
{
/** The client's record of one service node: the mirror of its published tree and the
    synchroniser that keeps it in step. The mirror empties when the node's link ends.
*/
class ServerNodeWithDevices : public corvane::network::INode::Listener
{
public:
    /** Creates an empty mirror (type `Node`), follows the node and starts synchronising. */
    ServerNodeWithDevices (corvane::network::INode* node, corvane::network::NetworkController& controller);
    ~ServerNodeWithDevices() override;

    /** The mirror; the same tree object for the record's whole life. */
    juce::ValueTree& getMirror() noexcept { return mirror; }

    /** Whether the mirror holds a whole tree received over the current link. */
    bool isReady() const noexcept { return nodeSynchroniser != nullptr && nodeSynchroniser->isReady(); }

    /** The synchroniser that installs received trees and changes in the mirror; null once the
        node is gone. */
    NodeValueTreeSynchroniser* getSynchroniser() const noexcept { return nodeSynchroniser.get(); }

    void nodeUpdated (const corvane::network::NodeState& state) override;
    void nodeDestroyed() override;

    /** Writes the node id and the mirror as XML to the log. */
    void log() const;

private:
    juce::ValueTree mirror;
    std::unique_ptr<NodeValueTreeSynchroniser> nodeSynchroniser;
    corvane::network::INode* node;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ServerNodeWithDevices)
};
} // namespace shared
