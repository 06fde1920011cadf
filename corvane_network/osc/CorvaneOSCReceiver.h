#pragma once

#include "core/MessageClientMap.h"
#include "nodes/NodeStateManager.h"
#include "osc/CorvaneOSCMessage.h"
#include "osc/CorvaneRemoteCommand.h"

#include <juce_osc/juce_osc.h>

#include <functional>
#include <map>
#include <vector>

namespace corvane::network
{
/** Receives OSC packets (peer message 47) and hands the remote commands they carry to the
    handlers and listeners registered for them.

    Packets are read on the message thread, where the message map delivers them; handlers and
    listeners are called there, and registration must happen there too. A packet that is not a
    well-formed OSC message is dropped with a log line; a bundle is ignored.
*/
class CorvaneOSCReceiver
{
public:
    /** Called with a received command and the id of the connection it came over. */
    using CommandHandler = std::function<void (const CorvaneRemoteCommand&, int connectionId)>;

    /** Receives the commands sent to an address it registered with addListener. */
    class ListenerWithOSCAddress
    {
    public:
        virtual ~ListenerWithOSCAddress() = default;

        /** A command whose address pattern matches the listener's address of that index. */
        virtual void netMessageReceived (const CorvaneRemoteCommand& command, int index, int connectionId) = 0;
    };

    /** An address a listener answers to, and the index the listener gave it. */
    struct OSCModelAddress
    {
        juce::OSCAddress address;
        int index = 0;
    };

    /** Creates a receiver that finds sending nodes in nodeManager and registers the handler of
        message 47 on map. */
    CorvaneOSCReceiver (NodeStateManager& nodeManager, MessageClientMap& map);

    /** Removes the handler of message 47 from the map. */
    ~CorvaneOSCReceiver();

    /** Sets or replaces the handler of a command. An empty function removes it. */
    void registerCommandHandler (CorvaneRemoteCommand::Command command, CommandHandler handler);

    /** Adds a handler for set commands whose parameter path matches address, unless that address
        already has one. */
    void registerSetMsgHandler (const juce::OSCAddress& address, CommandHandler handler);

    /** Removes the set handler of address. */
    void removeSetMsgHandler (const juce::OSCAddress& address);

    /** Removes every set handler. */
    void resetSetMsgHandlers();

    /** Adds a listener for an address, unless the same listener already has that address and index. */
    void addListener (ListenerWithOSCAddress* listener, const OSCModelAddress& address);

    /** Removes the first entry of a listener. */
    void removeListener (ListenerWithOSCAddress* listener);

    /** The number of (listener, address) entries. */
    int getNumListenerEntries() const noexcept { return (int) listeners.size(); }

    /** Reads a received packet and delivers the command it carries (see the class comment). */
    void handlePacket (const CorvaneOSCMessage& packet);

private:
    struct ListenerEntry
    {
        OSCModelAddress address;
        ListenerWithOSCAddress* listener;
    };

    bool isRegistered (const ListenerEntry& entry) const;
    void deliverToListeners (const CorvaneRemoteCommand& command, int connectionId);
    void deliverToSetHandlers (const CorvaneRemoteCommand& command, int connectionId);

    NodeStateManager& nodeManager;
    MessageClientMap& messageMap;
    std::map<CorvaneRemoteCommand::Command, CommandHandler> commandHandlers;
    std::vector<std::pair<juce::OSCAddress, CommandHandler>> setMsgHandlers;
    std::vector<ListenerEntry> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CorvaneOSCReceiver)
};
} // namespace corvane::network
