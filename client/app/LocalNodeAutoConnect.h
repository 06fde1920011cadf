#pragma once

#include "nodes/INodeStateManager.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

/** Connects the client by itself to a device service on this computer: of the services that
    discovery reports, exactly those whose address is one of this computer's IPv4 addresses.
    Services on other computers stay discovered but unconnected. Message thread only. */
class LocalNodeAutoConnect : public corvane::network::INodeStateManager::Listener
{
public:
    /** Registers with the manager, which must outlive this object. */
    explicit LocalNodeAutoConnect (corvane::network::INodeStateManager* manager);
    ~LocalNodeAutoConnect() override;

    /** Connects the node once when its address is local; anything else is left alone. */
    void nodeAdded (corvane::network::INode* node) override;

    /** Nothing: a node discovered again passes through nodeAdded again. */
    void nodeRemoved (corvane::network::INode* node) override;

    /** Connects the node when its new address is local and it has no link: discovery moves a
        node to another registration of this computer's service (one that started while the
        old one was still registered, or one that restarted under the old name, found when the
        controller asks again after the link ended), and reports only the move. */
    void nodeAddressUpdated (corvane::network::INode* node) override;

    /** This computer's IPv4 addresses, in the system's order (replaceable for tests). */
    std::function<juce::Array<juce::IPAddress>()> localAddresses = []
    { return juce::IPAddress::getAllAddresses (false); };

    /** The address when `text` is dotted-decimal IPv4 text (four numbers 0 to 255). */
    static std::optional<juce::IPAddress> parseIPv4 (const juce::String& text);

    /** Whether `text` is dotted-decimal IPv4 text of one of the addresses given. */
    static bool isOneOf (const juce::String& text, const juce::Array<juce::IPAddress>& addresses);

private:
    void connectIfLocal (corvane::network::INode* node);

    corvane::network::INodeStateManager* manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LocalNodeAutoConnect)
};
