/*
 * Maps node types to and from their names through one table.
 */
#include "core/NodeType.h"

namespace corvane::network
{
const std::map<NodeType, juce::String> nodeTypeNames{
    {NodeType::UnknownNode, "UnknownNode"},
    {NodeType::Server, "Server"},
    {NodeType::ControlClient, "ControlClient"},
};

NodeType getNodeType (const juce::String& text)
{
    // This is a linear scan with a case-sensitive match, so "server" gives UnknownNode.
    for (const auto& [type, name] : nodeTypeNames)
        if (name == text)
            return type;

    return NodeType::UnknownNode;
}

juce::String getNodeTypeName (NodeType type)
{
    const auto found = nodeTypeNames.find (type);
    return found != nodeTypeNames.end() ? found->second : juce::String ("UnknownNode");
}
} // namespace corvane::network
