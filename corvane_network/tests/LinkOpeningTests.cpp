// Links to nodes are opened off the message thread: a service whose port silently drops
// connection attempts (a connect then waits for its 30 s timeout) holds up nothing, and the
// controller may stop, drop the node or go while such a connect waits.

#include "NetworkTestHelpers.h"
#include "controller/NetworkController.h"
#include "controller/SocketConnector.h"
#include "testing/MessagePump.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace corvane::network;
using corvane::network::test::countThreads;
using corvane::network::test::LogCapture;
using corvane::network::test::threadsNamed;
using corvane::network::test::threadsNamedSince;
using corvane::test::pumpPosted;
using corvane::test::pumpUntil;

namespace
{
constexpr juce::int64 serviceNodeId = 0x5e7;

/** A loopback port that silently drops connection attempts, as one behind a firewall that drops
    them does: it listens with a queue of one place, which one connection fills and nobody
    accepts, so the system drops each further attempt and its connect waits. Making room lets the
    next retransmitted attempt through; closing the port refuses it. */
class DroppingPort
{
public:
    DroppingPort()
    {
        listener = ::socket (AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        socklen_t length = sizeof (address);

        if (listener < 0 || ::bind (listener, (sockaddr*) &address, sizeof (address)) != 0 ||
            ::listen (listener, 0) != 0 || ::getsockname (listener, (sockaddr*) &address, &length) != 0)
            return;

        port = ntohs (address.sin_port);
        filler.connect ("127.0.0.1", port, 5000);
    }

    ~DroppingPort() { close(); }

    int getPort() const noexcept { return port; }

    /** Whether the queue is full, so that the system drops further attempts: the listener's line
        in /proc/net/tcp shows the queued connections as its receive queue. */
    bool isFull() const
    {
        for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/net/tcp").loadFileAsString()))
        {
            const auto fields = juce::StringArray::fromTokens (line.trim(), " ", {});

            if (fields.size() > 4 &&
                fields[1].endsWithIgnoreCase (":" + juce::String::toHexString (port).paddedLeft ('0', 4)) &&
                fields[3] == "0A")
                return fields[4].fromFirstOccurrenceOf (":", false, false).getHexValue32() >= 1;
        }

        return false;
    }

    /** Accepts what waits, so that the next attempt gets through. */
    void makeRoom()
    {
        for (int accepted; (accepted = ::accept (listener, nullptr, nullptr)) >= 0;)
            acceptedSockets.push_back (accepted);
    }

    /** Stops listening: the next attempt is refused. */
    void close()
    {
        for (auto socket : acceptedSockets)
            ::close (socket);

        acceptedSockets.clear();

        if (listener >= 0)
            ::close (listener);

        listener = -1;
        filler.close();
    }

private:
    int listener = -1;
    int port = 0;
    juce::StreamingSocket filler;
    std::vector<int> acceptedSockets;
};

std::unique_ptr<NetworkController> makeClient()
{
    NetworkConfiguration configuration ("_servus._test");
    configuration.applyLoopbackSettings();
    configuration.localNodeIdProvider = [] { return (juce::int64) 0x4c1e; };
    return std::make_unique<NetworkController> (configuration,
                                                NodeState{0, NodeType::ControlClient, "Vexa Desktop App", false, 0});
}

/** Adds the service's node as discovery reports it and connects to it, as the client's automatic
    connection does for a service of its computer. */
Node& connectToService (NetworkController& client, int port)
{
    auto* node = client.getNodeManager().createAndAddNode ({"127.0.0.1", port}, serviceNodeId, NodeType::Server,
                                                           "XSV (dropping)");
    node->connect();
    return *node;
}
} // namespace

// While the connect waits, the message thread runs what is posted to it. Whatever ends the
// attempt meanwhile (the node goes, the controller stops or goes), a connect that then gets
// through makes no link, and its thread ends.
TEST (LinkOpening, AConnectToAPortThatDropsAttemptsLeavesTheMessageThreadFree)
{
    corvane::network::test::startSharedTimerThread();

    const std::vector<std::pair<const char*, std::function<void (std::unique_ptr<NetworkController>&)>>> endings{
        {"the node is removed",
         [] (std::unique_ptr<NetworkController>& client) { client->getNodeManager().removeNode (serviceNodeId); }},
        {"the controller stops", [] (std::unique_ptr<NetworkController>& client) { client->stop(); }},
        {"the controller goes", [] (std::unique_ptr<NetworkController>& client) { client.reset(); }}};

    for (const auto& [ending, end] : endings)
    {
        SCOPED_TRACE (ending);
        const auto threadsBefore = countThreads();
        DroppingPort port;
        ASSERT_TRUE (pumpUntil ([&] { return port.isFull(); })) << "the port's queue fills";

        auto client = makeClient();
        client->start ({});
        const LogCapture log;
        connectToService (*client, port.getPort());

        bool ran = false;
        juce::MessageManager::callAsync ([&ran] { ran = true; });
        ASSERT_TRUE (pumpUntil ([&] { return ran; }));
        EXPECT_TRUE (client->isOpeningLink (serviceNodeId));
        EXPECT_FALSE (log.contains ("Failed connection to")) << log.all();

        end (client);

        if (client != nullptr)
        {
            EXPECT_FALSE (client->isOpeningLink (serviceNodeId));
        }

        // The connect gets through now; its thread ends, and what it brings is dropped.
        const auto threadsWhileConnecting = countThreads();
        port.makeRoom();
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                const auto threads = countThreads();
                return threads < threadsWhileConnecting && (client != nullptr || threads <= threadsBefore);
            },
            60000));
        ASSERT_TRUE (pumpPosted());

        if (client != nullptr)
        {
            EXPECT_EQ (client->getNumConnections(), 0);
        }

        EXPECT_FALSE (log.contains ("onConnectionMade")) << log.all();
        EXPECT_FALSE (log.contains ("Failed connection to")) << log.all();
    }
}

// A connect that fails is reported on the message thread, and the node can be connected again.
TEST (LinkOpening, AFailedConnectIsLoggedAndEndsItsAttempt)
{
    juce::StreamingSocket closed;
    ASSERT_TRUE (closed.createListener (0, "127.0.0.1"));
    const auto port = closed.getBoundPort();
    closed.close();

    auto client = makeClient();
    client->start ({});
    const LogCapture log;
    auto& node = connectToService (*client, port);
    const auto failure = "Failed connection to: 127.0.0.1:" + juce::String (port);
    ASSERT_TRUE (pumpUntil ([&] { return log.contains (failure); })) << log.all();
    EXPECT_FALSE (client->isOpeningLink (serviceNodeId));

    node.connect();
    EXPECT_TRUE (client->isOpeningLink (serviceNodeId)) << "a new attempt";
    EXPECT_TRUE (pumpUntil ([&] { return !client->isOpeningLink (serviceNodeId); }));
}

namespace
{
/** Connects a node again when discovery moves it, as the client's automatic connection does. */
struct ConnectWhenMoved : public INodeStateManager::Listener
{
    void nodeAddressUpdated (INode* node) override { node->connect(); }
};
} // namespace

// Discovery moves the node while its link to the old address is being opened: that attempt
// waits for its timeout (a port that drops attempts) or has already failed, its result still
// queued behind the move. The node is connected at its new address at once all the same.
TEST (LinkOpening, ANodeMovedWhileItsLinkIsBeingOpenedIsConnectedAtItsNewAddress)
{
    const auto connectsBefore = threadsNamed (SocketConnector::threadName);

    juce::StreamingSocket refusing;
    ASSERT_TRUE (refusing.createListener (0, "127.0.0.1"));
    const auto refusingPort = refusing.getBoundPort();
    refusing.close();
    DroppingPort dropping;
    ASSERT_TRUE (pumpUntil ([&] { return dropping.isFull(); })) << "the port's queue fills";

    const std::pair<const char*, int> oldPorts[] = {{"the old port drops attempts", dropping.getPort()},
                                                    {"the old port refuses them", refusingPort}};

    for (const auto& [what, oldPort] : oldPorts)
    {
        SCOPED_TRACE (what);
        juce::StreamingSocket newPlace;
        ASSERT_TRUE (newPlace.createListener (0, "127.0.0.1"));

        auto client = makeClient();
        client->start ({});
        ConnectWhenMoved autoConnect;
        client->getNodeManager().addListener (&autoConnect);
        const LogCapture log;
        connectToService (*client, oldPort);
        client->getNodeManager().updateNode ({"127.0.0.1", newPlace.getBoundPort()}, serviceNodeId);

        EXPECT_TRUE (pumpUntil ([&] { return newPlace.waitUntilReady (true, 0) == 1; })) << log.all();
        EXPECT_TRUE (pumpUntil ([&] { return client->getNumConnections() == 1; })) << log.all();
        EXPECT_FALSE (log.contains ("Failed connection to")) << log.all();

        client->getNodeManager().removeListener (&autoConnect);
    }

    // The dropped attempt's connect still waits on its thread; it gets through now, and its
    // thread ends.
    const auto connectsOfTheTest = [&connectsBefore]
    { return threadsNamedSince (SocketConnector::threadName, connectsBefore); };
    EXPECT_FALSE (connectsOfTheTest().isEmpty()) << "the dropped attempt's connect waits";
    dropping.makeRoom();
    EXPECT_TRUE (pumpUntil ([&] { return connectsOfTheTest().isEmpty(); }, 60000))
        << connectsOfTheTest().joinIntoString (" ");
}

namespace
{
/** Keeps the calling thread, and the threads it starts meanwhile, to one processor while it
    lives: a thread woken there tends to run at once, ahead of the thread that woke it. */
class OneProcessor
{
public:
    OneProcessor()
    {
        held = sched_getaffinity (0, sizeof (previous), &previous) == 0;
        cpu_set_t one;
        CPU_ZERO (&one);

        for (size_t cpu = 0; cpu < (size_t) CPU_SETSIZE; ++cpu)
        {
            if (CPU_ISSET (cpu, &previous))
            {
                CPU_SET (cpu, &one);
                break;
            }
        }

        held = held && sched_setaffinity (0, sizeof (one), &one) == 0;
    }

    ~OneProcessor()
    {
        if (held)
            sched_setaffinity (0, sizeof (previous), &previous);
    }

private:
    cpu_set_t previous;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (OneProcessor)
};
} // namespace

// A connect to a port of this computer that refuses it fails at once, so its thread can run to
// its end before the call that started it returns. That call must hold nothing of the thread
// then (a thread that deletes itself at its end, start lock included, would leave the call to
// unlock freed memory). Started on one processor, so that many threads end first. Only a
// ThreadSanitizer run (scripts/sanitize.sh thread) tells that fault: in a plain build nothing
// widens the moment between the thread's end and the unlock enough for the freed memory to show.
TEST (LinkOpening, AConnectWhoseThreadEndsBeforeItsStartReturnsIsReportedAndLeavesNothing)
{
    juce::StreamingSocket closed;
    ASSERT_TRUE (closed.createListener (0, "127.0.0.1"));
    const auto port = closed.getBoundPort();
    closed.close();

    const auto connectsBefore = threadsNamed (SocketConnector::threadName);
    constexpr int attempts = 200;
    int refused = 0, connected = 0;
    SocketConnector connector;

    {
        const OneProcessor oneProcessor;

        for (int i = 0; i < attempts; ++i)
            connector.open ({"127.0.0.1", port}, 5000,
                            [&] (std::unique_ptr<juce::StreamingSocket> socket)
                            { ++(socket != nullptr ? connected : refused); });
    }

    ASSERT_TRUE (pumpUntil ([&] { return refused + connected == attempts; }));
    EXPECT_EQ (connected, 0);
    EXPECT_TRUE (pumpUntil ([&] { return threadsNamedSince (SocketConnector::threadName, connectsBefore).isEmpty(); }));
}
