#pragma once

#include "SoundId/BoundedConnectionServer.h"
#include "SoundId/SyncMessageDispatcher.h"
#include "SoundId/VexaSoundIdBaseMessage.h"

#include "core/MessageClientMap.h"
#include "transport/ConnectionManager.h"

#include <atomic>
#include <functional>

namespace Corvane::VexaSoundId
{
/** The connection owner of the SoundID link: listens for TCP connections without any approval
    step, hands every connection's payloads straight to the link's message map, and sends one
    message to one connection.

    Connections are numbered by the manager base (42, 43, ...). Anyone on the network may
    connect, so a received frame over maxFrameSize closes its connection, and at most
    maxConnections are open at once. A lost connection is reported and then destroyed.
    start, stop, the callbacks, the handlers and sendMessage run on the message thread. */
class NetworkController : public corvane::network::ConnectionManager
{
public:
    /** The cap on one received frame: far above any profile the link carries. */
    static constexpr int maxFrameSize = 16 * 1024 * 1024;

    /** How many link connections may be open at once. */
    static constexpr int maxConnections = 8;

    /** Builds the empty handler map and the listener; nothing is opened. bufferSize is the size
        of the buffer each outgoing message is serialised into, and so the largest message. */
    NetworkController (juce::StringRef name, unsigned int bufferSize, bool callbacksOnMessageThread);

    /** Stops listening, then destroys every connection. */
    ~NetworkController() override;

    /** Listens on a port the system chooses, at bindAddress (empty: every interface). Returns
        whether it listens; true at once when it already does. */
    bool start (const juce::String& bindAddress = {});

    /** Destroys every connection (they report nothing further) and stops listening. */
    void stop();

    /** Whether the listener runs. */
    bool isStarted() const noexcept { return started.load(); }

    /** The TCP port the listener is bound to (1 to 65535), or 0 when it does not listen. */
    int getBoundPort() const;

    /** Gives each new connection the link's dispatcher. */
    void connectionAdded (corvane::network::Connection* connection) override;

    /** Serialises the message (any of the link's types) and sends it to the connection with
        that id. Nothing is sent to an id that has no connection, nor for a message that does
        not fit bufferSize bytes (that is logged). */
    void sendMessage (const VexaSoundIdBaseMessage& message, int connectionId);

    /** The link's handlers, one per message type; registering a type again replaces its handler. */
    corvane::network::MessageClientMap& getMessageHandlers() noexcept { return messageHandlers; }

    const juce::String& getName() const noexcept { return name; }
    unsigned int getBufferSize() const noexcept { return bufferSize; }

    std::function<void (int)> onConnectionAccepted; ///< run with the id of each new connection
    std::function<void (int)> onConnectionClosed;   ///< run with the id of each lost connection

private:
    int handleConnectionMade (corvane::network::Connection& connection);
    void handleConnectionLost (int connectionId);

    corvane::network::MessageClientMap messageHandlers;
    std::atomic<bool> started{false};
    const unsigned int bufferSize;
    const juce::String name;
    BoundedConnectionServer connectionServer;
    SyncMessageDispatcher dispatcher;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NetworkController)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NetworkController)
};
} // namespace Corvane::VexaSoundId
