#pragma once

#include "nodes/INodeStateManager.h"

#include <juce_core/juce_core.h>

#include <set>

namespace corvane::network
{
class NetworkController;
}

namespace shared
{
/** The client's receiver of meter frames (message 107): hands each meter group's levels to the
    listeners that asked for exactly that group of that device of that service. Frames arrive by
    datagram on the controller's map and over each service node's link on the node's map.
    Message thread only.
*/
class MeterClient : public corvane::network::INodeStateManager::Listener
{
public:
    /** A receiver of one meter group's levels. The implementing class sets the three values
        that select its group when it is built. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The group's levels of one frame. */
        virtual void meterGroupData (const juce::Array<juce::var>& values) = 0;

        juce::int64 nodeUid = 0; ///< the `uid` of the service's `Node` tree
        int deviceKey = 0;       ///< the `key` of the `Device` tree
        int groupIndex = 0;      ///< the `key` of the `MtrGrp` tree
    };

    /** Registers the frame handler on the controller's map and follows its nodes. */
    explicit MeterClient (corvane::network::NetworkController& controller);

    /** Stops following the nodes and takes its frame handlers off every map it used. */
    ~MeterClient() override;

    /** Adds a listener unless it is null or already present. */
    void addListener (Listener* listener);

    /** Removes a listener; it receives nothing more, even within a frame being delivered. */
    void removeListener (Listener* listener);

    /** The number of listeners registered now. */
    int getNumListeners() const noexcept { return listeners.size(); }

    void nodeAdded (corvane::network::INode* node) override;
    void nodeRemoved (corvane::network::INode* node) override;

private:
    /** Registers the frame handler on the controller's map or a followed node's map (the
        destructor takes it off exactly those). */
    void registerHandlers (corvane::network::MessageClientMap& map);
    void deliver (juce::int64 nodeUid, int deviceKey, const std::vector<juce::var>& groups);

    corvane::network::INodeStateManager* nodeManager;
    corvane::network::NetworkController& networkController;
    juce::Array<Listener*> listeners;
    std::set<corvane::network::INode*> nodesWithHandler;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterClient)
};
} // namespace shared
