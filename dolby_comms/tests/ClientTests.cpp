/*
 * Drives the renderer-protocol client against a scripted loopback server and checks the exact
 * frames it sends, the events it records, and the outcome WaitForConnectResponse reports for each
 * connect, handshake and disconnect. The server plays one script per accepted connection, made of
 * awaited frames, sends, pauses, closes and stalls. RunningClient records events that the tests
 * wait on and count. A second group drives the connection-layer client directly through
 * RecordingConnection, covering who ended a connection, stalled sends, Terminate, and a Disconnect
 * that overtakes a queued Connect. The stall test that watches the writer reads /proc to see when
 * a thread is blocked in sendto, so it depends on Linux.
 */
#include "RecordingClient.h"

#include "comms/ItemSerialization.h"

#include "connection/Client.h"
#include "connection/Socket.h"

#include "testing/renderer/RendererBytes.h"
#include "testing/renderer/ScriptedRendererServer.h"
#include <algorithm>
#include <atomic>
#include <fstream>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Dolby::Comms;
using corvane::test::ScriptedRendererServer;
namespace bytes = corvane::test::RendererBytes;

namespace
{
Address addressOf (const ScriptedRendererServer& server)
{
    return {"127.0.0.1", server.port()};
}

/** A loopback port on which nothing listens. */
int closedPort()
{
    // Binding to port 0 lets the kernel pick a free loopback port, and getsockname reads which one
    // it chose; the socket is closed without listening, so connecting to that port is refused.
    const int probe = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t length = sizeof (address);
    ::bind (probe, reinterpret_cast<sockaddr*> (&address), sizeof (address));
    ::getsockname (probe, reinterpret_cast<sockaddr*> (&address), &length);
    ::close (probe);
    return ntohs (address.sin_port);
}

// A frame of the given type holding a zero word, the status word, and a single-entry list with the
// table's layout blob for item 8 on channel 0.
std::string subscribedLayout (const char* type, std::uint32_t status)
{
    return bytes::frame (type,
                         bytes::u32 (0) + bytes::u32 (status) + bytes::singleEntryList (8, 0, bytes::layoutBlob()));
}

// The same layout whose encoding is the table's layoutBlob.
MonitoringSpeakerLayout exampleLayout()
{
    MonitoringSpeakerLayout layout;
    layout.availableLayouts = {"5.1", "7.1.4"};
    layout.activeLayout = 1;
    layout.isSwitchable = true;
    return layout;
}

/** A valid item 4 blob. Only its content is taken from the item layer; the frame around it is typed. */
std::string objectBlob()
{
    // Channel 3, matching the channel given to singleEntryList for item 4 below.
    const DynMetadataChannel object (3);
    std::string blob (ItemSerialization::GetSerializationSize (object), '\0');
    ItemSerialization::Serialize (object, blob.data(), blob.size());
    return blob;
}

// ASSERT macros in a void helper return only from the helper, so a failed connect here does not
// stop the calling test.
void connectAndComplete (RunningClient& running, const ScriptedRendererServer& server)
{
    ASSERT_TRUE (running.client.Connect (addressOf (server)));
    ASSERT_EQ (running.client.WaitForConnectResponse(), ConnectResponse::COMPLETED);
}
} // namespace

TEST (RendererClient, HandshakeSubscribeAndWriteAreTheTableBytes)
{
    ScriptedRendererServer server;
    RunningClient running;
    // Before any Connect the response is UNDEFINED; a second Connect made while one is already
    // under way returns false, and COMPLETED stays readable on repeated waits.
    EXPECT_EQ (running.client.WaitForConnectResponse(), ConnectResponse::UNDEFINED);
    ASSERT_TRUE (running.client.Connect (addressOf (server)));
    EXPECT_FALSE (running.client.Connect (addressOf (server)));
    ASSERT_EQ (running.client.WaitForConnectResponse(), ConnectResponse::COMPLETED);
    EXPECT_EQ (running.client.WaitForConnectResponse(), ConnectResponse::COMPLETED);

    std::string frame;
    ASSERT_TRUE (server.waitForFrame (0, "Cmms", frame));
    EXPECT_EQ (frame, bytes::hex ("00000028 436D6D73 00000003 00000001 00000001 00000000 0000000C") + "Corvane VEXA");

    running.client.Subscribe (8);
    ASSERT_TRUE (server.waitForFrame (0, "Subs", frame));
    EXPECT_EQ (frame, bytes::hex ("00000010") + "Subs" + bytes::hex ("00000000 00000008"));

    MonitoringSpeakerLayout invalid = exampleLayout();
    invalid.activeLayout = 2;
    // Write validates first: activeLayout 2 points past the two names, so it throws Invalid, and
    // the frame list checked at the end shows that nothing was sent.
    EXPECT_THROW (running.client.Write (invalid), MonitoringSpeakerLayout::Invalid);
    running.client.Write (exampleLayout());
    ASSERT_TRUE (server.waitForFrame (0, "WrRq", frame));
    // 172 bytes: 4 for the length word and 4 for the tag, 16 for the four header words, 4 for the
    // blob length, 143 for the blob and 1 for the trailing zero.
    EXPECT_EQ (frame, bytes::u32 (8 + 16 + 4 + 143 + 1) + "WrRq" + bytes::hex ("00000000 00000008 00000001 00000000") +
                          bytes::u32 (143) + bytes::layoutBlob() + std::string (1, '\0'));
    EXPECT_EQ (server.frameTypes (0), (std::vector<std::string>{"Cmms", "Subs", "WrRq"}))
        << "the invalid layout sent nothing";
}

TEST (RendererClient, LayoutUpdatesReachTheLayoutOverloadAndItem4ReachesNothing)
{
    ScriptedRendererServer server;
    // After the handshake and the subscribe, the script sends the layout, an item 4 entry, a
    // layout update with status 2, and an update whose list is empty.
    server.addScript (
        {ScriptedRendererServer::awaitFrame ("Cmms"),
         ScriptedRendererServer::send (bytes::frame ("ClId", bytes::u32 (1))),
         ScriptedRendererServer::awaitFrame ("Subs"), ScriptedRendererServer::send (subscribedLayout ("Subd", 0)),
         ScriptedRendererServer::send (
             bytes::frame ("Subd", bytes::u32 (0) + bytes::u32 (0) + bytes::singleEntryList (4, 3, objectBlob()))),
         ScriptedRendererServer::send (subscribedLayout ("Updd", 2)),
         ScriptedRendererServer::send (
             bytes::frame ("Updd", bytes::u32 (0) + bytes::u32 (0) + bytes::u32 (8) + bytes::u32 (0)))});
    RunningClient running;
    connectAndComplete (running, server);
    running.client.Subscribe (8);
    const std::string layout = "layout 0 active 1 switchable: 5.1 7.1.4";
    ASSERT_TRUE (running.client.waitFor ("layout 2 active 1 switchable: 5.1 7.1.4"));
    // Exactly three events show that neither item 4 nor the empty update produced a callback; the
    // number after "layout" is the status word.
    EXPECT_EQ (running.client.events(),
               (std::vector<std::string>{"response 1", layout, "layout 2 active 1 switchable: 5.1 7.1.4"}))
        << "item 4 reaches no overload; an empty list is ignored";
    EXPECT_TRUE (running.client.Disconnect());
}

TEST (RendererClient, RefusedHandshakesCloseTheConnectionAndTheNextConnectCompletes)
{
    struct Case
    {
        const char* name;
        std::string answer;
        ConnectResponse expected;
    };
    const std::vector<Case> cases{
        {"too new", bytes::frame ("ProE", bytes::u32 (7)), ConnectResponse::ERROR_CLIENT_PROTOCOL_IS_TOO_NEW},
        {"too old", bytes::frame ("ProE", bytes::u32 (8)), ConnectResponse::ERROR_CLIENT_PROTOCOL_IS_TOO_OLD},
        {"items before CLIENT_ID", subscribedLayout ("Subd", 0), ConnectResponse::HANDSHAKE_FAILED},
    };
    // Each refusal must give the matching ConnectResponse, close the socket and record
    // "disconnected", and the layout sent too early must never be delivered; the same client must
    // then complete a new connect.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScriptedRendererServer server;
        server.addScript ({ScriptedRendererServer::awaitFrame ("Cmms"), ScriptedRendererServer::send (c.answer)});
        RunningClient running;
        ASSERT_TRUE (running.client.Connect (addressOf (server)));
        EXPECT_EQ (running.client.WaitForConnectResponse(), c.expected);
        EXPECT_TRUE (server.waitForClientClose (0));
        EXPECT_TRUE (running.client.waitFor ("disconnected"));
        EXPECT_EQ (running.client.count ("layout 0 active 1 switchable: 5.1 7.1.4"), 0u);

        connectAndComplete (running, server);
    }
}

TEST (RendererClient, ConnectFailures)
{
    RunningClient running;
    // Connect returns true once the attempt is under way; the refused connection shows up only as
    // CONNECT_FAILED and as the recorded "response 4" event.
    ASSERT_TRUE (running.client.Connect ({"127.0.0.1", closedPort()}));
    EXPECT_EQ (running.client.WaitForConnectResponse(), ConnectResponse::CONNECT_FAILED);
    EXPECT_TRUE (running.client.waitFor ("response 4"));

    // Refused before any resolver query: the port is out of range.
    ASSERT_TRUE (running.client.Connect ({"127.0.0.1", -1}));
    EXPECT_EQ (running.client.WaitForConnectResponse(), ConnectResponse::INVALID_ADDRESS);
    ASSERT_TRUE (running.client.Connect ({"127.0.0.1", 70000}));
    EXPECT_EQ (running.client.WaitForConnectResponse(), ConnectResponse::INVALID_ADDRESS);
    // Disconnect returns false when there is no connection to end.
    EXPECT_FALSE (running.client.Disconnect()) << "not connected";
}

TEST (RendererClient, SilentRendererTimesOutAndTheNextConnectCompletes)
{
    ScriptedRendererServer server;
    server.addScript ({ScriptedRendererServer::awaitFrame ("Cmms")});
    RunningClient running;
    // A 300 ms limit: the script takes the handshake frame but never answers, so the wait ends in
    // CONNECT_TIMEOUT and the client closes its side.
    running.client.SetHandshakeLimit (300);
    ASSERT_TRUE (running.client.Connect (addressOf (server)));
    EXPECT_EQ (running.client.WaitForConnectResponse(), ConnectResponse::CONNECT_TIMEOUT);
    EXPECT_TRUE (server.waitForClientClose (0));

    // Raised again so that the next handshake has ample time to complete.
    running.client.SetHandshakeLimit (corvane::test::generousHandshakeLimitMs);
    connectAndComplete (running, server);
}

TEST (RendererClient, DisconnectSaysGoodbyeAndClosesWhenThePeerDoesNot)
{
    ScriptedRendererServer server;
    // One script per accepted connection, in order: connection 0 closes once the goodbye arrives,
    // and connection 1 runs the plain handshake script.
    server.addScript ({ScriptedRendererServer::awaitFrame ("Cmms"),
                       ScriptedRendererServer::send (bytes::frame ("ClId", bytes::u32 (1))),
                       ScriptedRendererServer::awaitFrame ("Bye!"), ScriptedRendererServer::close()});
    server.addScript (ScriptedRendererServer::handshake());
    RunningClient running;

    connectAndComplete (running, server);
    ASSERT_TRUE (running.client.Disconnect());
    running.client.WaitForDisconnected();
    EXPECT_TRUE (running.client.waitFor ("disconnected"));
    std::string bye;
    ASSERT_TRUE (server.waitForFrame (0, "Bye!", bye));
    EXPECT_EQ (bye, bytes::hex ("00000008") + "Bye!");
    // After a deliberate disconnect the connect response reads UNDEFINED again.
    EXPECT_EQ (running.client.WaitForConnectResponse(), ConnectResponse::UNDEFINED);

    // This renderer ignores the goodbye: the client closes its side after 500 ms.
    connectAndComplete (running, server);
    ASSERT_TRUE (running.client.Disconnect());
    // Waits for the second "disconnected", since the first connection already recorded one.
    EXPECT_TRUE (running.client.waitFor ("disconnected", 2));
    EXPECT_TRUE (server.waitForClientClose (1));
    EXPECT_TRUE (server.waitForFrame (1, "Bye!", bye));
}

TEST (RendererClient, RendererClosingBeforeClientIdWakesTheWaiter)
{
    ScriptedRendererServer server;
    server.addScript ({ScriptedRendererServer::awaitFrame ("Cmms"), ScriptedRendererServer::close()});
    RunningClient running;
    ASSERT_TRUE (running.client.Connect (addressOf (server)));
    // The peer closes before sending a client id, so no response is ever set;
    // WaitForConnectResponse must still return, with UNDEFINED, rather than block.
    EXPECT_EQ (running.client.WaitForConnectResponse(), ConnectResponse::UNDEFINED);
    EXPECT_TRUE (running.client.waitFor ("disconnected"));
}

namespace
{
/** The connection layer's client, recording its four callbacks. */
class RecordingConnection : public Dolby::Comms_Connection::Client
{
public:
    void Connected() override { record ("connected"); }
    void ConnectFailed (ConnectResult result) override { record ("failed " + std::to_string (result)); }
    // The flag tells whether the connection ended without a local Disconnect or Terminate:
    // "unexpected" when the peer closed, "expected" otherwise.
    void Disconnected (bool unexpected) override { record (unexpected ? "unexpected" : "expected"); }
    void ReceiveData (const Dolby::Comms_Connection::Buffer&) override {}

    // Waits up to 10 s until the event has occurred at least count times; cumulative counts let
    // one object wait for repeats, such as the second "connected".
    bool waitFor (const std::string& event, std::size_t count = 1)
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (
            lock, std::chrono::seconds (10),
            [&] { return static_cast<std::size_t> (std::count (events.begin(), events.end(), event)) >= count; });
    }

private:
    void record (const std::string& event)
    {
        std::lock_guard<std::mutex> lock (mutex);
        events.push_back (event);
        // notify_all wakes every pending waitFor, so each one counts its event again.
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
};
} // namespace

TEST (ConnectionClient, DisconnectedTellsWhoEndedTheConnection)
{
    ScriptedRendererServer server;
    // Three scripts for three connections: the first closes by itself after 50 ms, and the two
    // empty ones leave the ending to the client.
    server.addScript ({ScriptedRendererServer::pause (50), ScriptedRendererServer::close()});
    server.addScript ({});
    server.addScript ({});
    RecordingConnection connection;
    // Run is the connection's loop and returns after Terminate, so it runs on its own thread,
    // which is joined further down.
    std::thread run ([&] { connection.Run(); });
    const Dolby::Comms_Connection::Address address{"127.0.0.1", server.port()};

    connection.Connect (address, 500);
    EXPECT_TRUE (connection.waitFor ("connected", 1));
    EXPECT_TRUE (connection.waitFor ("unexpected", 1)) << "the peer closed";
    // Each new Connect waits for idle, so it is not issued while the previous connection is still
    // winding down.
    ASSERT_TRUE (connection.WaitUntilIdle (5000));

    connection.Connect (address, 500);
    ASSERT_TRUE (connection.waitFor ("connected", 2));
    connection.Disconnect();
    EXPECT_TRUE (connection.waitFor ("expected", 1));
    ASSERT_TRUE (connection.WaitUntilIdle (5000));

    connection.Connect (address, 500);
    ASSERT_TRUE (connection.waitFor ("connected", 3));
    // Terminate on a live connection also reports an expected disconnect, the second "expected"
    // event in this test.
    connection.Terminate();
    run.join();
    EXPECT_TRUE (connection.waitFor ("expected", 2));

    Dolby::Comms_Connection::Socket socket (AF_INET, SOCK_STREAM, 0);
    // Out-of-range ports, above 65535 or negative, are refused with GetAddrInfoError rather than
    // BindError.
    EXPECT_THROW (socket.Bind (70000), Dolby::Comms_Connection::Socket::GetAddrInfoError);
    EXPECT_THROW (socket.Bind (-1), Dolby::Comms_Connection::Socket::GetAddrInfoError);
    EXPECT_THROW (socket.BindLoopback(), Dolby::Comms_Connection::Socket::BindError);
    EXPECT_STREQ (Dolby::Comms_Connection::Socket::AcceptError().what(), "AcceptError");
}

namespace
{
// 16 names of 65,536 characters each, over 1 MiB per serialized write, so a peer that stops
// reading soon fills the socket buffers.
MonitoringSpeakerLayout hugeLayout()
{
    MonitoringSpeakerLayout layout;
    layout.availableLayouts.assign (16, std::string (64 * 1024, 'L'));
    layout.activeLayout = 0;
    return layout;
}

/** Whether the thread is blocked in a send call, as the kernel shows it. */
bool isBlockedInSend (pid_t thread)
{
    // The first field of the thread's /proc syscall file is the number of the system call it is
    // blocked in; a running thread shows text such as "running", the numeric read fails, and the
    // result is false.
    std::ifstream syscall ("/proc/self/task/" + std::to_string (thread) + "/syscall");
    long number = -1;
    return (syscall >> number) && number == SYS_sendto;
}
} // namespace

TEST (RendererClient, StalledRendererIsClosedAfterTheSendTimeOut)
{
    ScriptedRendererServer server (4096);
    server.addScript ({ScriptedRendererServer::awaitFrame ("Cmms"),
                       ScriptedRendererServer::send (bytes::frame ("ClId", bytes::u32 (1))),
                       ScriptedRendererServer::stopReading()});
    RunningClient running;
    connectAndComplete (running, server);
    std::thread writer (
        [&]
        {
            // Writing stops once the disconnect is recorded; the limit of 64 writes bounds the
            // loop.
            for (int i = 0; i < 64 && running.client.count ("disconnected") == 0; ++i)
                running.client.Write (hugeLayout());
        });
    // The kernel lets a send to a peer that reads nothing copy a little more into its growing
    // buffers a few times, each after a full send time-out, before one copies nothing and the
    // connection is closed: how many times is the kernel's affair, so the wait is generous.
    EXPECT_TRUE (running.client.waitFor ("disconnected", 1, std::chrono::seconds (120)));
    writer.join();
}

TEST (RendererClient, TerminateReturnsDuringAStalledSend)
{
    ScriptedRendererServer server (4096);
    server.addScript ({ScriptedRendererServer::awaitFrame ("Cmms"),
                       ScriptedRendererServer::send (bytes::frame ("ClId", bytes::u32 (1))),
                       ScriptedRendererServer::stopReading()});
    RunningClient running;
    connectAndComplete (running, server);
    // Atomic because the test thread polls the writer's kernel thread id and its completion while
    // the writer runs.
    std::atomic<pid_t> writerThread{0};
    std::atomic<bool> written{false};
    std::thread writer (
        [&]
        {
            writerThread = static_cast<pid_t> (::syscall (SYS_gettid));
            for (int i = 0; i < 8; ++i)
                running.client.Write (hugeLayout());
            written = true;
        });
    // Terminate comes while the writer waits in a send the renderer does not take.
    bool blocked = false;
    // Spins until the writer is seen inside sendto or has finished all eight writes; only the
    // first outcome tests Terminate during a stalled send.
    while (!blocked && !written)
    {
        std::this_thread::yield();
        blocked = writerThread != 0 && isBlockedInSend (writerThread);
    }
    EXPECT_TRUE (blocked) << "every write went out before the send was seen waiting";
    // The writer's join below returns only if stopping the client releases the pending Write.
    running.stop();
    writer.join();
    EXPECT_TRUE (running.client.waitFor ("disconnected"));
}

TEST (ConnectionClient, DisconnectOvertakingAQueuedConnectClearsTheConnectingFlag)
{
    RecordingConnection connection;
    connection.Connect ({"127.0.0.1", closedPort()}, 500);
    connection.Disconnect(); // before the run loop has picked the Connect up
    std::thread run ([&] { connection.Run(); });
    // Must return, which shows that the overtaken Connect did not leave the connecting flag set.
    connection.WaitWhileConnecting();
    EXPECT_TRUE (connection.WaitUntilIdle (5000));
    connection.Terminate();
    run.join();
}
