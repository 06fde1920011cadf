/*
 * Turns received OSC packets into CorvaneRemoteCommand objects and fans each one out to three
 * registries: one handler per command kind, listeners whose address the message's pattern matches,
 * and, for set commands, handlers registered under full parameter addresses. The message map
 * reaches handlePacket through the lambda installed by the constructor. The destructor removes
 * that lambda, so the map does not call into a destroyed receiver. Delivery walks copies of the
 * registries, so callbacks may change them while a command is being delivered.
 */
#include "osc/CorvaneOSCReceiver.h"

#include "osc/CorvaneOSCInputStream.h"
#include "osc/CorvaneOSCPatternMatcher.h"

#include <algorithm>
#include <optional>

namespace corvane::network
{
CorvaneOSCReceiver::CorvaneOSCReceiver (NodeStateManager& nodes, MessageClientMap& map)
    : nodeManager (nodes)
    , messageMap (map)
{
    messageMap.registerMessageHandler<CorvaneOSCMessage> ([this] (const CorvaneOSCMessage& packet)
                                                          { handlePacket (packet); });
}

CorvaneOSCReceiver::~CorvaneOSCReceiver()
{
    messageMap.removeMessageHandler (CorvaneOSCMessage::messageType);
}

void CorvaneOSCReceiver::registerCommandHandler (CorvaneRemoteCommand::Command command, CommandHandler handler)
{
    // A later registration replaces a command handler. An empty function erases the entry, so
    // handlePacket never calls an empty one.
    if (handler)
        commandHandlers[command] = std::move (handler);
    else
        commandHandlers.erase (command);
}

void CorvaneOSCReceiver::registerSetMsgHandler (const juce::OSCAddress& address, CommandHandler handler)
{
    const auto exists = std::any_of (setMsgHandlers.begin(), setMsgHandlers.end(),
                                     [&] (const auto& entry) { return entry.first == address; });

    // The first handler registered for an address stays and a later one for the same address is
    // dropped, so replacing a handler needs removeSetMsgHandler first.
    if (!exists)
        setMsgHandlers.emplace_back (address, std::move (handler));
}

void CorvaneOSCReceiver::removeSetMsgHandler (const juce::OSCAddress& address)
{
    setMsgHandlers.erase (std::remove_if (setMsgHandlers.begin(), setMsgHandlers.end(),
                                          [&] (const auto& entry) { return entry.first == address; }),
                          setMsgHandlers.end());
}

void CorvaneOSCReceiver::resetSetMsgHandlers()
{
    setMsgHandlers.clear();
}

void CorvaneOSCReceiver::addListener (ListenerWithOSCAddress* listener, const OSCModelAddress& address)
{
    jassert (listener != nullptr);
    const ListenerEntry entry{address, listener};

    // One listener may hold several entries that differ in address or index. Only an exact repeat
    // of listener, address and index is refused.
    if (!isRegistered (entry))
        listeners.push_back (entry);
}

void CorvaneOSCReceiver::removeListener (ListenerWithOSCAddress* listener)
{
    const auto found = std::find_if (listeners.begin(), listeners.end(),
                                     [listener] (const auto& entry) { return entry.listener == listener; });

    // Only the first matching entry goes, so a listener with several addresses needs one call per
    // entry.
    if (found != listeners.end())
        listeners.erase (found);
}

void CorvaneOSCReceiver::handlePacket (const CorvaneOSCMessage& packet)
{
    // The immediately invoked lambda limits the catch to parsing, so exceptions thrown by the
    // handlers further down are not caught here.
    auto message = [&]() -> std::optional<juce::OSCMessage>
    {
        try
        {
            CorvaneOSCInputStream input (packet.rawData.getData(), packet.rawSize);
            const auto element = input.readElementWithKnownSize (packet.rawSize);

            // A bundle parses without error but is not a message, so it falls through to nullopt
            // with no log line.
            if (element.isMessage())
                return element.getMessage();
        }
        catch (const juce::OSCException& e)
        {
            juce::Logger::writeToLog ("OSC packet from connection " + juce::String (packet.connectionId) +
                                      " dropped: " + e.description);
        }

        return std::nullopt;
    }();

    if (!message.has_value())
        return;

    const auto nodeId = (long long) nodeManager.getNodeId (packet.connectionId);
    const CorvaneRemoteCommand command (*message, nodeId);

    const auto handler = commandHandlers.find (command.command);

    if (handler != commandHandlers.end())
    {
        // Calling a copy, not the function through the map iterator, keeps the callable alive if
        // it erases or replaces its own entry.
        const auto handle = handler->second; // it may replace itself while it runs
        handle (command, packet.connectionId);
    }

    // The command handler runs first, then listeners, then set handlers. All of them see the same
    // command, and none of them stops the others.
    deliverToListeners (command, packet.connectionId);

    // Set handlers see only set commands that carry at least one value.
    if (command.command == CorvaneRemoteCommand::set && !command.values.isEmpty())
        deliverToSetHandlers (command, packet.connectionId);
}

bool CorvaneOSCReceiver::isRegistered (const ListenerEntry& entry) const
{
    return std::any_of (listeners.begin(), listeners.end(),
                        [&] (const auto& e)
                        {
                            // An entry's identity is its listener pointer, address and index
                            // together.
                            return e.listener == entry.listener && e.address.index == entry.address.index &&
                                   e.address.address == entry.address.address;
                        });
}

void CorvaneOSCReceiver::deliverToListeners (const CorvaneRemoteCommand& command, int connectionId)
{
    // A listener may add or remove listeners (itself included) while it runs: walk a snapshot and
    // skip entries that have gone in the meantime.
    const auto snapshot = listeners;

    for (const auto& entry : snapshot)
        if (CorvaneOSCPatternMatcher::matches (command.addressPattern, entry.address.address) && isRegistered (entry))
            entry.listener->netMessageReceived (command, entry.address.index, connectionId);
}

void CorvaneOSCReceiver::deliverToSetHandlers (const CorvaneRemoteCommand& command, int connectionId)
{
    std::optional<juce::OSCAddressPattern> parameterPattern;

    try
    {
        // Example: a set sent to "/mixer/ch1" with parameter "gain" becomes "/mixer/ch1/gain",
        // which is matched against each handler's address, and wildcards in the sent address still
        // apply.
        parameterPattern.emplace (command.addressPattern.toString() + "/" + command.parameter);
    }
    catch (const juce::OSCFormatError&)
    {
        return; // a parameter name that cannot be part of an address matches no handler
    }

    // The copy lets a handler add or remove set handlers during the loop. Such changes take effect
    // from the next command, because entries are not rechecked as listeners are.
    const auto snapshot = setMsgHandlers;

    for (const auto& [address, handler] : snapshot)
        if (CorvaneOSCPatternMatcher::matches (*parameterPattern, address))
            handler (command, connectionId);
}
} // namespace corvane::network
