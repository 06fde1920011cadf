#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>

namespace corvane::network
{
/** The role of a peer node; four bytes big-endian on the wire. */
enum class NodeType : std::int32_t
{
    UnknownNode = 0,
    Server = 1,
    ControlClient = 2
};

/** The names of the node types, as they appear in the zeroconf TXT key "type". */
extern const std::map<NodeType, juce::String> nodeTypeNames;

/** The node type whose name equals the text exactly; UnknownNode for any other text. */
NodeType getNodeType (const juce::String& text);

/** The name of a node type ("UnknownNode" for a value outside the table). */
juce::String getNodeTypeName (NodeType type);
} // namespace corvane::network
