#include "LoopbackPeers.h"

#include "transport/TcpServer.h"

#include <atomic>
#include <thread>

using namespace corvane::network;
using namespace corvane::network::test;
using corvane::test::pumpUntil;

namespace
{
/** The inner header (length and magic, both big-endian) followed by the payload. */
Bytes innerFrame (std::int32_t length, const Bytes& payload = {}, std::uint32_t magic = 27454)
{
    Bytes result;

    for (auto word : {(std::uint32_t) length, magic})
        for (int i = 3; i >= 0; --i)
            result.push_back ((std::uint8_t) (word >> (8 * i)));

    result.insert (result.end(), payload.begin(), payload.end());
    return result;
}

Bytes concat (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

/** Reads exactly n bytes within a generous time, or fewer when the peer closes or stays silent. */
Bytes readBytes (juce::StreamingSocket& socket, size_t n)
{
    Bytes result (n);
    size_t done = 0;

    while (done < n && socket.waitUntilReady (true, 10000) == 1)
    {
        const auto got = socket.read (result.data() + done, (int) (n - done), false);

        if (got <= 0)
            break;

        done += (size_t) got;
    }

    result.resize (done);
    return result;
}

/** Whether the peer has closed the socket within the wait: the end of its stream arrives, or a
    reset when it closed with bytes of ours unread. */
bool closedByPeer (juce::StreamingSocket& socket)
{
    char byte;
    const auto ready = socket.waitUntilReady (true, 10000);
    return ready < 0 || (ready == 1 && socket.read (&byte, 1, false) <= 0);
}

/** A server listening on 127.0.0.1 that records what it reports. */
struct ServedEndpoint
{
    ServedEndpoint()
    {
        const auto started = server->start (
            "127.0.0.1", 0, dispatcher,
            [this] (juce::StreamingSocket& s)
            {
                lastConnected = &s;
                ++numConnected;
            },
            [this] (juce::StreamingSocket& s)
            {
                if (onLost)
                    onLost (s);

                ++numLost;
            },
            [this] (int p) { port = p; });

        EXPECT_TRUE (started);
        EXPECT_TRUE (pumpUntil ([this] { return port > 0; }));
    }

    /** A client connected to the server once the server serves it. */
    std::unique_ptr<juce::StreamingSocket> servedClient()
    {
        const auto before = numConnected.load();
        auto client = rawClient (port);
        EXPECT_TRUE (pumpUntil ([&] { return numConnected > before; }));
        return client;
    }

    RecordingDispatcher dispatcher;
    std::function<void (juce::StreamingSocket&)> onLost;
    std::atomic<int> port{-1}, numConnected{0}, numLost{0};
    std::atomic<juce::StreamingSocket*> lastConnected{nullptr};
    std::unique_ptr<TcpServer> server = std::make_unique<TcpServer>();
};

NetworkMessage outgoing (const Bytes& payload, size_t capacity)
{
    NetworkMessage message (capacity);
    std::copy (payload.begin(), payload.end(), message.data.begin());
    message.size = (std::uint32_t) payload.size();
    return message;
}
} // namespace

TEST (TcpServerTests, APeersMessagesReachTheDispatcherAndRepliesGoBack)
{
    const LogCapture log;
    ServedEndpoint endpoint;
    auto client = endpoint.servedClient();
    EXPECT_TRUE (log.contains ("Accepted TCP connection from: 127.0.0.1:" + juce::String (client->getBoundPort())));

    const Bytes largest (TcpServerDispatcher::bufferSize, 0x42);
    ASSERT_TRUE (writeAll (*client, concat (innerFrame (3, {1, 2, 3}), innerFrame ((int) largest.size(), largest))));
    ASSERT_TRUE (pumpUntil ([&] { return endpoint.dispatcher.size() == 2; }));

    const auto first = endpoint.dispatcher.get (0);
    EXPECT_EQ (Bytes (first.data.begin(), first.data.begin() + first.size), bytes ({1, 2, 3}));
    EXPECT_EQ (first.peerAddress, "127.0.0.1");
    EXPECT_EQ (first.transport, 1);
    EXPECT_EQ (endpoint.dispatcher.get (1).size, largest.size()) << "a message as large as the buffer";

    ASSERT_TRUE (endpoint.server->send (endpoint.lastConnected, outgoing (bytes ({9}), 16)));
    EXPECT_EQ (readBytes (*client, 9), innerFrame (1, {9}));
    EXPECT_EQ (endpoint.numLost, 0);
}

// A header whose framing is broken ends the job and reports the socket lost; a header that
// announces no payload is skipped and the socket stays.
TEST (TcpServerTests, FramingRulesOfTheReadLoop)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
        bool stops;
    };

    const Case cases[] = {
        {"bad magic", innerFrame (4, {1, 2, 3, 4}, 12345), true},
        {"length over the buffer", innerFrame ((int) TcpServerDispatcher::bufferSize + 1), true},
        {"huge length", innerFrame (0x7FFFFFFF), true},
        {"zero length", concat (innerFrame (0), innerFrame (1, {7})), false},
        {"negative length", concat (innerFrame (-1), innerFrame (1, {7})), false},
    };

    for (const auto& c : cases)
    {
        ServedEndpoint endpoint;
        auto client = endpoint.servedClient();
        ASSERT_TRUE (writeAll (*client, c.bytes)) << c.name;

        if (c.stops)
        {
            ASSERT_TRUE (pumpUntil ([&] { return endpoint.numLost == 1; })) << c.name;
            EXPECT_TRUE (closedByPeer (*client)) << c.name;
            EXPECT_EQ (endpoint.dispatcher.size(), 0u) << c.name;
            EXPECT_EQ (endpoint.server->getNumServedSockets(), 0) << c.name;
        }
        else
        {
            ASSERT_TRUE (pumpUntil ([&] { return endpoint.dispatcher.size() == 1; })) << c.name;
            EXPECT_EQ (endpoint.dispatcher.get (0).size, 1u) << c.name;
            EXPECT_EQ (endpoint.numLost, 0) << c.name;
            EXPECT_EQ (endpoint.server->getNumServedSockets(), 1) << c.name;
        }
    }
}

TEST (TcpServerTests, ANinthSimultaneousSocketIsClosed)
{
    const LogCapture log;
    ServedEndpoint endpoint;
    std::vector<std::unique_ptr<juce::StreamingSocket>> clients;

    for (int i = 0; i < TcpServer::maxJobs; ++i)
        clients.push_back (endpoint.servedClient());

    auto ninth = rawClient (endpoint.port);
    EXPECT_TRUE (closedByPeer (*ninth));
    EXPECT_TRUE (log.contains ("every worker is busy"));
    EXPECT_EQ (endpoint.server->getNumServedSockets(), TcpServer::maxJobs);

    // A socket that ends frees its worker for the next one.
    clients.front()->close();
    ASSERT_TRUE (pumpUntil ([&] { return endpoint.numLost == 1; }));
    clients.push_back (endpoint.servedClient());
    EXPECT_EQ (endpoint.numConnected, TcpServer::maxJobs + 1);
}

TEST (TcpServerTests, ConnectAndSendWriteTheInnerHeaderAndThePayloadOnly)
{
    ServedEndpoint endpoint;
    juce::StreamingSocket peerListener;
    ASSERT_TRUE (peerListener.createListener (0, "127.0.0.1"));

    auto* socket = endpoint.server->connect (SocketAddress ("127.0.0.1", peerListener.getBoundPort()));
    ASSERT_NE (socket, nullptr);
    std::unique_ptr<juce::StreamingSocket> peer (peerListener.waitForNextConnection());
    ASSERT_NE (peer, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return endpoint.numConnected == 1; }));

    // Only the valid bytes go out, not the buffer's spare capacity.
    EXPECT_TRUE (endpoint.server->send (socket, outgoing (bytes ({0x61, 0x62, 0x63}), 64)));
    EXPECT_TRUE (endpoint.server->send (socket, outgoing ({}, 64)));
    EXPECT_EQ (readBytes (*peer, 19), bytes ({0, 0, 0, 3, 0, 0, 0x6B, 0x3E, 0x61, 0x62, 0x63, //
                                              0, 0, 0, 0, 0, 0, 0x6B, 0x3E}));

    // The connected socket is served like an accepted one.
    ASSERT_TRUE (writeAll (*peer, innerFrame (2, {5, 6})));
    ASSERT_TRUE (pumpUntil ([&] { return endpoint.dispatcher.size() == 1; }));

    juce::StreamingSocket unserved;
    EXPECT_FALSE (endpoint.server->send (&unserved, outgoing (bytes ({1}), 1)));

    const auto closedPort = peerListener.getBoundPort();
    peerListener.close();
    EXPECT_EQ (endpoint.server->connect (SocketAddress ("127.0.0.1", closedPort)), nullptr);
}

// The peer is gone but its socket is still served (its lost callback has not finished): sending
// fails with an error, not with a signal that ends the process.
TEST (TcpServerTests, SendingToAPeerThatLeftFailsWithoutASignal)
{
    const LogCapture log;
    ServedEndpoint endpoint;
    juce::WaitableEvent lostEntered, mayFinishLost;
    endpoint.onLost = [&] (juce::StreamingSocket&)
    {
        lostEntered.signal();
        mayFinishLost.wait (20000);
    };

    auto client = endpoint.servedClient();
    client->close();
    ASSERT_TRUE (lostEntered.wait (20000));

    bool sent = true;

    for (int i = 0; i < 100 && sent; ++i)
    {
        sent = endpoint.server->send (endpoint.lastConnected, outgoing (Bytes (1000, 1), 1000));
        juce::Thread::sleep (5);
    }

    mayFinishLost.signal();
    EXPECT_FALSE (sent);
    EXPECT_TRUE (log.contains ("TcpServer: closing the connection with 127.0.0.1: sending failed"));
    ASSERT_TRUE (pumpUntil ([&] { return endpoint.numLost == 1; }));
}

// Destruction ends the listening thread and every job, also one that waits inside a message.
TEST (TcpServerTests, DestructionEndsTheThreadAndEveryJob)
{
    // A process's first thread can bring a runtime helper thread with it (a thread sanitizer's),
    // which would count as left over.
    std::thread ([] {}).join();
    const auto threadsBefore = countThreads();
    const LogCapture log;
    ServedEndpoint endpoint;
    auto idle = endpoint.servedClient();
    auto halfHeader = endpoint.servedClient();
    auto halfPayload = endpoint.servedClient();
    ASSERT_TRUE (writeAll (*halfHeader, bytes ({0, 0})));
    ASSERT_TRUE (writeAll (*halfPayload, innerFrame (100, Bytes (10, 1))));

    endpoint.server.reset();

    EXPECT_EQ (endpoint.numLost, 3);
    EXPECT_TRUE (log.contains ("TcpServer exited"));

    for (auto* client : {idle.get(), halfHeader.get(), halfPayload.get()})
        EXPECT_TRUE (closedByPeer (*client));

    EXPECT_TRUE (pumpUntil ([&] { return countThreads() <= threadsBefore; }));
}
