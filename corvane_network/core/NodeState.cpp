/*
 * Equality needs all five fields to match, so a newer lastSeenTime alone makes two states differ.
 */
#include "core/NodeState.h"

namespace corvane::network
{
bool NodeState::operator== (const NodeState& other) const noexcept
{
    return nodeId == other.nodeId && nodeType == other.nodeType && name == other.name && connected == other.connected &&
           lastSeenTime == other.lastSeenTime;
}
} // namespace corvane::network
