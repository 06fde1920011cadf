#pragma once

#include "core/INode.h"
#include "sync/ThrottledValueTreeSynchroniser.h"

#include <atomic>
#include <memory>

namespace corvane::network
{
class NetworkController;
}

namespace shared
{
/** Keeps one mirror in step with one service node: installs the whole tree of message 104,
    applies the change records of 105, and sends the client's own property edits to that
    service as 105 once the first whole tree is in, each naming the param it was made on (an
    identity record before it), re-addressed while pending when the mirror's structure changes.
    The mirror belongs to the caller and outlives this object.
*/
class NodeValueTreeSynchroniser
{
public:
    /** Registers the 104 and 105 handlers on the node's map and starts following the mirror. */
    NodeValueTreeSynchroniser (corvane::network::INode* node, corvane::network::NetworkController& controller,
                               juce::ValueTree& mirror);

    /** Stops the synchroniser (waiting for a running send) and takes the handlers off the
        node's map. */
    virtual ~NodeValueTreeSynchroniser();

    /** True once a whole tree is installed and until the link is lost. */
    bool isReady() const noexcept { return ready.load(); }

    /** The link is gone: nothing is sent until the next whole tree. */
    void connectionLost() noexcept { ready = false; }

    /** Installs a whole tree in binary form; unreadable bytes leave the mirror empty. */
    void installWholeTree (const juce::MemoryBlock& data);

    /** Sends the client's pending property edits to the service now instead of at the next
        tick, so that a message sent to the node right after this call follows them. */
    void sendPendingChanges() { synchroniser->sendPendingChanges(); }

    /** Applies received change records, without sending them back. */
    void applyChanges (const juce::MemoryBlock& data);

private:
    void send (const void* data, size_t size);

    std::atomic<bool> ready{false};
    juce::ValueTree& mirror;
    corvane::network::INode* node;
    corvane::network::NetworkController& networkController;
    std::unique_ptr<ThrottledValueTreeSynchroniser> synchroniser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodeValueTreeSynchroniser)
};
} // namespace shared
