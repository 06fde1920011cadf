#pragma once

#include "core/NodeType.h"

#include <juce_core/juce_core.h>

namespace corvane::network
{
/** The identity of one node (a running program of the system), copied by value. */
struct NodeState
{
    juce::int64 nodeId = 0;                    ///< unique per program instance
    NodeType nodeType = NodeType::UnknownNode; ///< role
    juce::String name;                         ///< display name; a server's zeroconf instance name
    bool connected = false;                    ///< an announced TCP link joins this program to the node
    juce::int64 lastSeenTime = 0;              ///< ms since 1970 of the node's creation or last announce

    bool operator== (const NodeState& other) const noexcept;
    bool operator!= (const NodeState& other) const noexcept { return !operator== (other); }
};
} // namespace corvane::network
