#include "LoopbackPeers.h"

#include "core/CorvaneBaseMessage.h"
#include "transport/AddressInfo.h"
#include "transport/PeerFrame.h"

#include <algorithm>
#include <atomic>
#include <thread>

using namespace corvane::network;
using namespace corvane::network::test;
using corvane::test::pumpUntil;

namespace
{
/** A link that only records what is sent to it. */
class RecordingConnection : public Connection
{
public:
    explicit RecordingConnection (juce::Array<int>& log)
        : Connection ({}, {})
        , sends (log)
    {
    }
    bool sendMessage (const NetworkMessage&) override
    {
        sends.add (getId());
        return true;
    }
    void close() override {}
    juce::String getHostName() const override { return "127.0.0.1"; }

private:
    juce::Array<int>& sends;
};

NetworkMessage payloadOf (const Bytes& payload)
{
    return received (payload);
}

/** Listens, connects a raw client and returns the endpoint's side of the link, or null. */
Connection* serveOneLink (LoopbackEndpoint& server, std::unique_ptr<juce::StreamingSocket>& client)
{
    if (!server.listen())
        return nullptr;

    client = rawClient (server.port());

    if (!pumpUntil ([&] { return server.made.size() == 1; }))
        return nullptr;

    return server.manager.getConnection (42);
}

/** The name under which every link's reading thread runs. */
const juce::String readingThreadName ("JUCE IPC");

Bytes body (size_t payloadSize, std::uint8_t fill = 0x5A)
{
    Bytes result (8 + payloadSize, fill);
    const Bytes inner = bytes ({0, 0, 0, 0, 0, 0, 0x6B, 0x3E});
    std::copy (inner.begin(), inner.end(), result.begin());
    return result;
}
} // namespace

TEST (TcpLinkTests, ConnectionIdsStartAt42AndWrapToZero)
{
    juce::Array<int> sends;
    ConnectionManager manager;

    for (int expected : {42, 43, 44})
        EXPECT_EQ (manager.addConnection (std::make_unique<RecordingConnection> (sends))->getId(), expected);

    manager.setNextConnectionId (2147483646);
    EXPECT_EQ (manager.addConnection (std::make_unique<RecordingConnection> (sends))->getId(), 2147483646);
    EXPECT_EQ (manager.addConnection (std::make_unique<RecordingConnection> (sends))->getId(), 0);

    manager.removeConnection (999);
    EXPECT_EQ (manager.getNumConnections(), 5);
    EXPECT_EQ (manager.getConnection (999), nullptr);
    manager.removeConnection (43);
    EXPECT_EQ (manager.getConnectionIds(), juce::Array<int> ({42, 44, 2147483646, 0}));
}

TEST (TcpLinkTests, SendToAllReachesOnlyAcceptedLinksButTheSkippedOne)
{
    juce::Array<int> sends;
    ConnectionManager manager;

    for (int i = 0; i < 4; ++i)
        manager.addConnection (std::make_unique<RecordingConnection> (sends));

    for (int id : {42, 43, 44})
        EXPECT_TRUE (manager.setAccepted (id));

    EXPECT_FALSE (manager.setAccepted (7));
    EXPECT_TRUE (manager.isAccepted (43));
    EXPECT_FALSE (manager.isAccepted (45));
    EXPECT_FALSE (manager.isAccepted (7));

    manager.sendMessageToAll (payloadOf (bytes ({1})), 43);
    EXPECT_EQ (sends, juce::Array<int> ({42, 44}));

    sends.clear();
    manager.sendMessageToAll (payloadOf (bytes ({1})), -1);
    EXPECT_EQ (sends, juce::Array<int> ({42, 43, 44}));

    sends.clear();
    EXPECT_TRUE (manager.sendMessageTo (45, payloadOf (bytes ({1})))) << "a direct send needs no acceptance";
    EXPECT_FALSE (manager.sendMessageTo (46, payloadOf (bytes ({1}))));
    EXPECT_EQ (sends, juce::Array<int> ({45}));
}

TEST (TcpLinkTests, FrameOfA22ByteMessage)
{
    CorvaneBaseMessage message (106);
    const auto payload = encode (message);
    ASSERT_EQ (payload.size(), 22u);

    const auto frame = PeerFrame::encode (received (payload));
    Bytes expected = bytes ({0x3E, 0x6B, 0, 0, 0x1E, 0, 0, 0, 0, 0, 0, 0x16, 0, 0, 0x6B, 0x3E});
    expected.insert (expected.end(), payload.begin(), payload.end());
    EXPECT_EQ (Bytes ((const std::uint8_t*) frame.getData(), (const std::uint8_t*) frame.getData() + frame.getSize()),
               expected);
}

TEST (TcpLinkTests, EndpointsExchangeFramedMessagesOverLoopback)
{
    LoopbackEndpoint server;
    ASSERT_TRUE (server.listen());

    RecordingManager clientManager;
    ConnectionServer clientSide (clientManager, true);
    juce::Array<int> clientMade;
    clientSide.start (
        [&] (Connection& c)
        {
            clientMade.add (c.getId());
            return 0;
        },
        {}, "127.0.0.1");

    auto* link = clientSide.connectToSocket ("127.0.0.1", server.port(), 5000);
    ASSERT_NE (link, nullptr);
    EXPECT_EQ (link->getId(), 42);
    EXPECT_EQ (clientSide.connectToSocket ("127.0.0.1", 1, 1000), nullptr) << "nothing listens on port 1";
    EXPECT_EQ (clientManager.getNumConnections(), 1);

    ASSERT_TRUE (pumpUntil ([&] { return server.made.size() == 1 && clientMade.size() == 1; }));
    EXPECT_EQ (server.made[0], 42);

    ASSERT_TRUE (link->sendMessage (payloadOf (bytes ({106, 1, 2, 3}))));
    ASSERT_TRUE (pumpUntil ([&] { return server.manager.dispatcher.size() == 1; }));

    const auto atServer = server.manager.dispatcher.get (0);
    EXPECT_EQ (Bytes (atServer.data.begin(), atServer.data.end()), bytes ({106, 1, 2, 3}));
    EXPECT_EQ (atServer.transport, 1);
    EXPECT_EQ (atServer.connectionId, 42);
    EXPECT_EQ (atServer.peerAddress, "127.0.0.1");

    // Back the other way, through the server's manager.
    Bytes big (300000);

    for (size_t i = 0; i < big.size(); ++i)
        big[i] = (std::uint8_t) (i * 7);

    EXPECT_TRUE (server.manager.sendMessageTo (42, payloadOf (big)));
    ASSERT_TRUE (pumpUntil ([&] { return clientManager.dispatcher.size() == 1; }));
    const auto atClient = clientManager.dispatcher.get (0);
    EXPECT_EQ (Bytes (atClient.data.begin(), atClient.data.begin() + atClient.size), big);

    // The client leaves: the server hears the loss and drops the link.
    clientManager.removeConnection (42);
    ASSERT_TRUE (pumpUntil ([&] { return server.lost.size() == 1; }));
    EXPECT_EQ (server.manager.getNumConnections(), 0);
    EXPECT_TRUE (clientMade.size() == 1);
}

TEST (TcpLinkTests, ReceivedBlocksFollowTheBlockSizeAndGrowTheBufferOnce)
{
    LoopbackEndpoint server;
    ASSERT_TRUE (server.listen());
    auto client = rawClient (server.port());
    ASSERT_TRUE (pumpUntil ([&] { return server.manager.getNumConnections() == 1; }));

    const LogCapture log;
    auto wrongInner = block (bytes ({0, 0, 0, 99, 1, 2, 3, 4, 106, 7}));
    ASSERT_TRUE (writeAll (*client, wrongInner));
    ASSERT_TRUE (writeAll (*client, block ({})));                   // length 0: ignored
    ASSERT_TRUE (writeAll (*client, block (bytes ({1, 2, 3, 4})))); // shorter than the inner header: dropped
    ASSERT_TRUE (writeAll (*client, block (body (400000 - 8))));
    ASSERT_TRUE (writeAll (*client, block (body (400001 - 8))));

    ASSERT_TRUE (pumpUntil ([&] { return server.manager.dispatcher.size() == 3; }));
    const auto first = server.manager.dispatcher.get (0);
    EXPECT_EQ (Bytes (first.data.begin(), first.data.end()), bytes ({106, 7})) << "the inner header is not checked";
    EXPECT_EQ (server.manager.dispatcher.get (1).size, 400000u - 8);
    EXPECT_EQ (server.manager.dispatcher.get (2).size, 400001u - 8);
    EXPECT_TRUE (log.contains ("Message buffer size increased to: 400001"));
    EXPECT_FALSE (log.contains ("Message buffer size increased to: 400000"));
    EXPECT_TRUE (server.lost.isEmpty());
}

TEST (TcpLinkTests, TrickledFramesArriveWhole)
{
    LoopbackEndpoint server;
    ASSERT_TRUE (server.listen());
    auto client = rawClient (server.port());

    const auto frame = block (body (40, 0x11));

    for (auto byte : frame)
    {
        ASSERT_EQ (client->write (&byte, 1), 1);
        juce::Thread::sleep (2);
    }

    ASSERT_TRUE (pumpUntil ([&] { return server.manager.dispatcher.size() == 1; }));
    EXPECT_EQ (server.manager.dispatcher.get (0).size, 40u);
}

// A broken frame ends the link as lost (the owner removes it), so no dead link stays listed.
TEST (TcpLinkTests, InvalidFramingClosesTheLinkAsLost)
{
    struct Case
    {
        const char* name;
        Bytes bytes;
    };

    const Case cases[] = {
        {"bad magic", block (body (4), 12345)},
        {"length over the cap", block (body (2000))},
        {"huge length", bytes ({0x3E, 0x6B, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F})},
        {"peer closes mid-frame", bytes ({0x3E, 0x6B, 0, 0, 0x20, 0, 0, 0, 1, 2, 3})},
    };

    for (const auto& c : cases)
    {
        LoopbackEndpoint server ({}, 1000);
        ASSERT_TRUE (server.listen());
        auto client = rawClient (server.port());
        ASSERT_TRUE (pumpUntil ([&] { return server.manager.getNumConnections() == 1; })) << c.name;

        ASSERT_TRUE (writeAll (*client, c.bytes)) << c.name;

        if (juce::String (c.name) == "peer closes mid-frame")
            client->close();

        ASSERT_TRUE (pumpUntil ([&] { return server.lost.size() == 1; })) << c.name;
        EXPECT_EQ (server.manager.getNumConnections(), 0) << c.name;
        EXPECT_EQ (server.manager.dispatcher.size(), 0u) << c.name;
    }
}

// A peer that stops reading cannot hold the sender: the send gives up and the link ends as lost.
// A peer that stops reading never holds up a sender: its frames wait in the link's queue, and
// the link is closed as lost when the queue would pass its cap or the peer takes nothing for
// the stall limit.
TEST (TcpLinkTests, APeerThatStopsReadingEndsItsLink)
{
    struct Case
    {
        const char* name;
        int framesToSend; ///< of 1 MB each
        bool capReached;
    };

    for (const auto& c : {Case{"queue over its cap", 256, true}, Case{"no progress for the stall limit", 4, false}})
    {
        LoopbackEndpoint server;
        std::unique_ptr<juce::StreamingSocket> client;
        auto* link = dynamic_cast<JuceInterprocessConnection*> (serveOneLink (server, client));
        ASSERT_NE (link, nullptr) << c.name;
        const auto message = payloadOf (Bytes (1000000, 0x33));
        const LogCapture log;
        int queued = 0;

        while (queued < c.framesToSend && link->sendMessage (message))
            ++queued;

        EXPECT_EQ (queued < c.framesToSend, c.capReached) << c.name;
        ASSERT_TRUE (pumpUntil ([&] { return server.lost.size() == 1; })) << c.name;
        EXPECT_TRUE (log.contains ("Closing connection 42 to 127.0.0.1: the peer does not take what is sent"))
            << c.name;
        EXPECT_EQ (server.manager.getNumConnections(), 0) << c.name;
    }
}

// Frames sent to one link from several threads arrive whole, and those of each thread in the
// order it sent them. The receiving end delivers on this test's message thread, which keeps
// running while the threads send, as a peer's does: a receiver that takes nothing is let go
// (APeerThatStopsReadingEndsItsLink), so one that cannot take anything until the sending is over
// would make the test hang on how fast the machine is.
TEST (TcpLinkTests, TwoSendingThreadsKeepTheirOrderOnOneLink)
{
    LoopbackEndpoint server;
    ASSERT_TRUE (server.listen());
    RecordingManager clientManager;
    ConnectionServer clientSide (clientManager, true);
    auto* link = clientSide.connectToSocket ("127.0.0.1", server.port(), 5000);
    ASSERT_NE (link, nullptr);

    // Some 6 MB in all: far more than the sockets hold, well within what the link queues for
    // the peer and what the receiving end holds for its message thread.
    constexpr int perThread = 500;
    std::atomic<int> finished{0};
    auto sendAll = [link, &finished] (std::uint8_t sender)
    {
        for (int i = 0; i < perThread; ++i)
        {
            // Sizes vary so that frames end at every offset of the socket's writes.
            Bytes payload ((size_t) (3 + (i % 13) * 997), sender);
            payload[1] = (std::uint8_t) (i >> 8);
            payload[2] = (std::uint8_t) i;
            EXPECT_TRUE (link->sendMessage (payloadOf (payload)));
        }

        ++finished;
    };

    std::thread first (sendAll, 1), second (sendAll, 2);
    const auto sent = pumpUntil ([&] { return finished.load() == 2; });
    first.join();
    second.join();
    ASSERT_TRUE (sent);

    ASSERT_TRUE (pumpUntil ([&] { return server.manager.dispatcher.size() == 2 * perThread; }));
    int next[3] = {0, 0, 0};

    for (size_t m = 0; m < 2 * perThread; ++m)
    {
        const auto message = server.manager.dispatcher.get (m);
        ASSERT_GE (message.size, 3u);
        const auto sender = message.data[0];
        ASSERT_TRUE (sender == 1 || sender == 2);
        const int index = (message.data[1] << 8) | message.data[2];
        ASSERT_EQ (index, next[sender]) << "sender " << (int) sender;
        ASSERT_EQ (message.size, 3u + (size_t) (index % 13) * 997);
        EXPECT_TRUE (std::all_of (message.data.begin() + 3, message.data.begin() + message.size,
                                  [sender] (std::uint8_t b) { return b == sender; }));
        ++next[sender];
    }

    EXPECT_EQ (next[1], perThread);
    EXPECT_EQ (next[2], perThread);
}

// While the message thread lags, a flooding peer is held back by TCP instead of filling memory;
// everything it sent arrives once the message thread catches up.
TEST (TcpLinkTests, AFloodingPeerWaitsForTheMessageThread)
{
    LoopbackEndpoint server;
    std::unique_ptr<juce::StreamingSocket> client;
    auto* link = dynamic_cast<JuceInterprocessConnection*> (serveOneLink (server, client));
    ASSERT_NE (link, nullptr);

    constexpr size_t frames = 64;
    const auto frame = block (body (1000000));
    std::thread writer (
        [&]
        {
            for (size_t i = 0; i < frames && writeAll (*client, frame); ++i)
            {
            }
        });

    // The message thread is not pumped here, so nothing read is delivered yet.
    const auto limit = JuceInterprocessConnection::maxBytesAwaitingDelivery;
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    while (link->getBytesAwaitingDelivery() < limit && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (5);

    EXPECT_GE (link->getBytesAwaitingDelivery(), limit);
    juce::Thread::sleep (300);
    EXPECT_LT (link->getBytesAwaitingDelivery(), limit + frame.size() + JuceInterprocessConnection::queuedBlockOverhead)
        << "the link reads no further";

    EXPECT_TRUE (pumpUntil ([&] { return server.manager.dispatcher.size() == frames; }, 60000));
    EXPECT_EQ (link->getBytesAwaitingDelivery(), 0u);
    client->close();
    writer.join();
}

TEST (TcpLinkTests, ALinkClosedFromThisSideReportsNoLoss)
{
    const auto readersBefore = threadsNamed (readingThreadName);
    LoopbackEndpoint server;
    std::unique_ptr<juce::StreamingSocket> client;
    auto* link = serveOneLink (server, client);
    ASSERT_NE (link, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return threadsNamedSince (readingThreadName, readersBefore).size() == 1; }));
    link->close();
    EXPECT_FALSE (link->sendMessage (payloadOf (bytes ({1}))));

    // The peer sees the end of the stream.
    char byte;
    EXPECT_LE (client->read (&byte, 1, true), 0);

    // A loss would be posted by the link's reading thread: once it has ended, all it posted is
    // delivered by one round.
    ASSERT_TRUE (pumpUntil ([&] { return threadsNamedSince (readingThreadName, readersBefore).isEmpty(); }));
    ASSERT_TRUE (corvane::test::pumpPosted());
    EXPECT_TRUE (server.lost.isEmpty());
    server.manager.removeConnection (42);
}

// An idle link's reading threads sleep until something happens rather than waking on a period,
// and ending the link from this side, which shuts its socket down, still wakes and ends them.
TEST (TcpLinkTests, AnIdleLinksReadingThreadsSleepUntilTheLinkEnds)
{
    startSharedTimerThread();
    const auto readersBefore = threadsNamed (readingThreadName);
    LoopbackEndpoint server;
    ASSERT_TRUE (server.listen());
    RecordingManager clientManager;
    ConnectionServer clientSide (clientManager, true);
    auto* clientEnd =
        dynamic_cast<JuceInterprocessConnection*> (clientSide.connectToSocket ("127.0.0.1", server.port(), 5000));
    ASSERT_NE (clientEnd, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return server.made.size() == 1; }));
    auto* serverEnd = dynamic_cast<JuceInterprocessConnection*> (server.manager.getConnection (42));
    ASSERT_NE (serverEnd, nullptr);

    // The two ends' reading threads: those that came with them. The server's end reports the
    // link before it starts its reading thread, and a thread takes its name only once it runs:
    // both are waited for, then counted.
    juce::StringArray readers;
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            readers = threadsNamedSince (readingThreadName, readersBefore);
            return readers.size() >= 2;
        }))
        << readers.joinIntoString (" ");
    ASSERT_EQ (readers.size(), 2) << readers.joinIntoString (" ");

    // The one wait for time in these tests: an idle link is watched for a few seconds, which a
    // thread woken on a period (of 100 ms, say) would have filled with some 30 wake-ups.
    const auto clientWakeUps = clientEnd->getReadingWakeUps();
    const auto serverWakeUps = serverEnd->getReadingWakeUps();
    corvane::test::pumpFor (3000);
    EXPECT_LE (clientEnd->getReadingWakeUps() - clientWakeUps, 1);
    EXPECT_LE (serverEnd->getReadingWakeUps() - serverWakeUps, 1);

    // The server closes its end: both reading threads end, the server's woken by its own
    // shutdown, the client's by the end of the stream.
    serverEnd->close();
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            const auto running = threadsNamed (readingThreadName);
            return std::none_of (readers.begin(), readers.end(),
                                 [&running] (const juce::String& id) { return running.contains (id); });
        }));
}

TEST (TcpLinkTests, AddressLookupOfLoopbackNames)
{
    EXPECT_EQ (getAddressInfo (false, "127.0.0.1", 80), std::vector<std::string>{"127.0.0.1"});
    const auto local = getAddressInfo (false, "localhost", 80);
    EXPECT_NE (std::find (local.begin(), local.end(), "127.0.0.1"), local.end());
    EXPECT_EQ (getIpAddressForHost ("127.0.0.2"), "127.0.0.2");
}
