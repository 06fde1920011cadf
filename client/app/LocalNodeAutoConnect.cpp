#include "LocalNodeAutoConnect.h"

LocalNodeAutoConnect::LocalNodeAutoConnect (corvane::network::INodeStateManager* managerToUse)
    : manager (managerToUse)
{
    manager->addListener (this);
}

LocalNodeAutoConnect::~LocalNodeAutoConnect()
{
    manager->removeListener (this);
}

std::optional<juce::IPAddress> LocalNodeAutoConnect::parseIPv4 (const juce::String& text)
{
    // juce::IPAddress reads any text as some address, so the form is checked first.
    const auto parts = juce::StringArray::fromTokens (text, ".", "");

    if (parts.size() != 4)
        return std::nullopt;

    for (const auto& part : parts)
        if (part.isEmpty() || part.length() > 3 || !part.containsOnly ("0123456789") || part.getIntValue() > 255)
            return std::nullopt;

    return juce::IPAddress (text);
}

bool LocalNodeAutoConnect::isOneOf (const juce::String& text, const juce::Array<juce::IPAddress>& addresses)
{
    const auto address = parseIPv4 (text);
    return address.has_value() && addresses.contains (*address);
}

void LocalNodeAutoConnect::nodeAdded (corvane::network::INode* node)
{
    connectIfLocal (node);
}

void LocalNodeAutoConnect::nodeAddressUpdated (corvane::network::INode* node)
{
    // A node with a link keeps it: connect() goes on with a link that still waits for the
    // announce and does nothing for a connected node.
    connectIfLocal (node);
}

void LocalNodeAutoConnect::connectIfLocal (corvane::network::INode* node)
{
    if (isOneOf (node->getAddress(), localAddresses()))
        node->connect();
}

void LocalNodeAutoConnect::nodeRemoved (corvane::network::INode*) {}
