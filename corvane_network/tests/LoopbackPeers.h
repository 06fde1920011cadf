#pragma once

// Test endpoints for the TCP layer: a manager that routes every new link to a recording
// dispatcher, and a listening server on 127.0.0.1 with connection-event records.

#include "NetworkTestHelpers.h"

#include "core/IMessageDispatcher.h"
#include "testing/MessagePump.h"
#include "transport/ConnectionManager.h"
#include "transport/ConnectionServer.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

namespace corvane::network::test
{
/** Keeps a copy of every message it is given (any thread). */
class RecordingDispatcher : public IMessageDispatcher
{
public:
    void dispatch (const NetworkMessage& message) override
    {
        const juce::ScopedLock sl (lock);
        messages.push_back (message.copyOfValidBytes());
    }

    size_t size() const
    {
        const juce::ScopedLock sl (lock);
        return messages.size();
    }

    NetworkMessage get (size_t index) const
    {
        const juce::ScopedLock sl (lock);
        return messages.at (index);
    }

private:
    juce::CriticalSection lock;
    std::vector<NetworkMessage> messages;
};

/** A manager that gives every new link its recording dispatcher. */
class RecordingManager : public ConnectionManager
{
public:
    void connectionAdded (Connection* connection) override { connection->registerMessageDispatcher (&dispatcher); }
    RecordingDispatcher dispatcher;
};

/** A manager with a listening connection server on loopback that records connection events
    and, like the network controller, removes a link when it is lost. */
class LoopbackEndpoint
{
public:
    explicit LoopbackEndpoint (InterprocessConnectionServer::ApprovalCallback approval = {},
                               int maxFrameSize = JuceInterprocessConnection::defaultMaxFrameSize)
        : server (manager, true, std::move (approval), maxFrameSize)
    {
    }

    ~LoopbackEndpoint()
    {
        server.stop();
        manager.terminateAllConnections();
    }

    bool listen()
    {
        return server.start (
            [this] (Connection& c)
            {
                made.add (c.getId());
                return c.getId();
            },
            [this] (int id)
            {
                lost.add (id);
                manager.removeConnection (id);
            },
            "127.0.0.1");
    }

    int port() const { return server.getBoundPort(); }

    RecordingManager manager;
    ConnectionServer server;
    juce::Array<int> made, lost;
};

/** A raw client socket on the endpoint's port, for writing arbitrary bytes. */
inline std::unique_ptr<juce::StreamingSocket> rawClient (int port)
{
    auto socket = std::make_unique<juce::StreamingSocket>();
    EXPECT_TRUE (socket->connect ("127.0.0.1", port, 5000));
    return socket;
}

/** JUCE's block header (little-endian magic and length) followed by the body. */
inline Bytes block (const Bytes& body, std::uint32_t magic = 27454)
{
    Bytes result;

    for (auto word : {magic, (std::uint32_t) body.size()})
        for (int i = 0; i < 4; ++i)
            result.push_back ((std::uint8_t) (word >> (8 * i)));

    result.insert (result.end(), body.begin(), body.end());
    return result;
}

inline bool writeAll (juce::StreamingSocket& socket, const Bytes& data)
{
    return socket.write (data.data(), (int) data.size()) == (int) data.size();
}
} // namespace corvane::network::test
