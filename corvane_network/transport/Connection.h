#pragma once

#include "core/IMessageDispatcher.h"
#include "core/NetworkMessage.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace corvane::network
{
/** One TCP link between two peers: the abstract base the peer layer talks to.

    A link starts unaccepted; the network controller accepts it when the peer's announce arrives
    over it, and only accepted links receive messages sent to all. Incoming payloads go to the
    registered dispatcher (none: they are dropped). */
class Connection
{
public:
    /** Run when the link is established; the result is not used. */
    using ConnectCallback = std::function<int (Connection&)>;

    /** Run with the connection id when the link is lost (not when this side closes it). */
    using LostCallback = std::function<void (int)>;

    Connection (ConnectCallback onConnect, LostCallback onLost);
    virtual ~Connection();

    /** Sends one message as one frame; returns whether the whole frame was written. Any thread. */
    virtual bool sendMessage (const NetworkMessage& message) = 0;

    /** Ends the link from this side; the lost callback does not follow, and nothing the link
        received is delivered any more, not even what was read before the close. */
    virtual void close() = 0;

    /** The peer's IPv4 text (accepted sockets) or the host that was connected to. */
    virtual juce::String getHostName() const = 0;

    /** Routes incoming payloads to the dispatcher (null drops them). */
    void registerMessageDispatcher (IMessageDispatcher* dispatcher) noexcept;

    /** The connection id given by the manager; -1 until assigned. */
    int getId() const noexcept { return id.load(); }

    /** Sets the connection id (the manager or the connection server does this). */
    void setId (int newId) noexcept { id = newId; }

    /** Whether the peer's announce has arrived over this link. */
    bool isAccepted() const noexcept { return accepted.load(); }

    /** Marks the link accepted (or not). */
    void setAccepted (bool shouldBeAccepted) noexcept { accepted = shouldBeAccepted; }

protected:
    IMessageDispatcher* getDispatcher() const noexcept { return dispatcher.load(); }

    ConnectCallback onConnect;
    LostCallback onLost;

private:
    std::atomic<int> id{-1};
    std::atomic<bool> accepted{false};
    std::atomic<IMessageDispatcher*> dispatcher{nullptr};

    JUCE_DECLARE_NON_COPYABLE (Connection)
};
} // namespace corvane::network
