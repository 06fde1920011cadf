/*
 * Tests how the connection server decides on incoming TCP sockets through its approval callback.
 * It covers an immediate accept or reject, a pending state that holds sockets until
 * approveConnection is called for their host, limits on waiting sockets per host and in total,
 * expiry of undecided sockets, and listening again after stop. ClientFrom opens real sockets from
 * distinct 127.0.0.x sources so the server sees several hosts. ApprovingEndpoint answers every
 * question with one fixed outcome and records each host asked. Each test pumps the message loop
 * until a visible condition holds, then checks connection and pending counts and whether clients
 * see their sockets closed.
 */
#include "LoopbackPeers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace corvane::network;
using namespace corvane::network::test;
using corvane::test::pumpUntil;
using Outcome = InterprocessConnectionServer::CONNECTION_REQUEST_OUTCOME;

namespace
{
/** A TCP client socket connected from the given loopback source address (127.0.0.x), so one
    test can play several hosts. */
class ClientFrom
{
public:
    // Binding before connect fixes the source address the server reports for this socket, which is
    // how one process poses as several hosts.
    ClientFrom (const char* source, int port)
    {
        handle = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton (AF_INET, source, &local.sin_addr);
        EXPECT_EQ (::bind (handle, (sockaddr*) &local, sizeof (local)), 0);

        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons ((uint16_t) port);
        inet_pton (AF_INET, "127.0.0.1", &remote.sin_addr);
        EXPECT_EQ (::connect (handle, (sockaddr*) &remote, sizeof (remote)), 0);
    }

    ~ClientFrom() { ::close (handle); }

    void send (const Bytes& data)
    {
        // MSG_NOSIGNAL makes a write to a socket the server already closed fail as a call instead
        // of raising SIGPIPE in the test process.
        EXPECT_EQ (::send (handle, data.data(), data.size(), MSG_NOSIGNAL), (ssize_t) data.size());
    }

    /** Whether the server has closed its side (end of stream or reset), without blocking. */
    bool closedByServer()
    {
        char byte;
        // MSG_PEEK leaves any waiting byte in place and MSG_DONTWAIT returns at once. A result of
        // 0 means end of stream, and an error other than EAGAIN or EWOULDBLOCK means a reset. A
        // byte or EAGAIN means the socket is still open.
        const auto got = ::recv (handle, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
        return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

private:
    int handle = -1;
};

// The frame a peer sends while it waits; the pending tests expect it to arrive as exactly one
// message once its socket becomes a link.
Bytes announceFrame()
{
    return block (bytes ({0, 0, 0, 1, 0, 0, 0x6B, 0x3E, 100}));
}

/** An endpoint whose approval callback answers with a fixed outcome and records the hosts asked. */
struct ApprovingEndpoint
{
    explicit ApprovingEndpoint (Outcome answer)
        : outcome (answer)
        , endpoint (
              [this] (juce::StreamingSocket* s)
              {
                  // One entry per question, so the tests count these to know how many times a host
                  // was asked.
                  asked.add (s->getHostName());
                  return outcome;
              })
    {
        EXPECT_TRUE (endpoint.listen());
    }

    int port() const { return endpoint.port(); }
    int connections() const { return endpoint.manager.getNumConnections(); }

    // outcome and asked are declared before endpoint, so they are built before the endpoint whose
    // callback captures this, and destroyed after it.
    Outcome outcome;
    juce::StringArray asked;
    LoopbackEndpoint endpoint;
};
} // namespace

// Both outcomes resolve inside the callback, so nothing stays pending. Each block destroys its
// server and client before the next starts.
TEST (ConnectionApprovalTests, AcceptAndRejectDecideAtOnce)
{
    {
        ApprovingEndpoint server (InterprocessConnectionServer::ACCEPT);
        ClientFrom client ("127.0.0.1", server.port());
        ASSERT_TRUE (pumpUntil ([&] { return server.connections() == 1; }));
        EXPECT_EQ (server.asked, juce::StringArray ({"127.0.0.1"})) << "loopback goes through the callback too";
        EXPECT_EQ (server.endpoint.server.getNumPendingSockets(), 0);
    }
    {
        ApprovingEndpoint server (InterprocessConnectionServer::REJECT);
        ClientFrom client ("127.0.0.1", server.port());
        ASSERT_TRUE (pumpUntil ([&] { return client.closedByServer(); }));
        EXPECT_EQ (server.connections(), 0);
        EXPECT_EQ (server.endpoint.server.getNumPendingSockets(), 0);
    }
}

TEST (ConnectionApprovalTests, PendingWaitsForTheApplicationsDecision)
{
    ApprovingEndpoint server (InterprocessConnectionServer::PENDING);

    ClientFrom accepted ("127.0.0.2", server.port());
    ClientFrom refused ("127.0.0.3", server.port());
    ClientFrom silent ("127.0.0.4", server.port());
    // Three distinct sources give three questions and three pending sockets.
    ASSERT_TRUE (pumpUntil ([&] { return server.asked.size() == 3; }));
    EXPECT_EQ (server.endpoint.server.getNumPendingSockets(), 3);

    accepted.send (announceFrame());
    refused.send (announceFrame());

    server.endpoint.server.approveConnection ("127.0.0.9", true); // nobody waits from there: ignored
    server.endpoint.server.approveConnection ("127.0.0.2", true);
    server.endpoint.server.approveConnection ("127.0.0.3", false);
    server.endpoint.server.approveConnection ("127.0.0.4", true);

    ASSERT_TRUE (
        pumpUntil ([&] { return server.connections() == 1 && refused.closedByServer() && silent.closedByServer(); }));
    EXPECT_FALSE (accepted.closedByServer());
    // Only the accepted host's frame reaches the dispatcher; the refused host's frame goes with
    // its socket.
    ASSERT_TRUE (pumpUntil ([&] { return server.endpoint.manager.dispatcher.size() == 1; }))
        << "what the peer sent while it waited reaches the new link";
    EXPECT_EQ (server.endpoint.manager.dispatcher.get (0).peerAddress, "127.0.0.2");
    EXPECT_EQ (server.endpoint.server.getNumPendingSockets(), 0);
}

TEST (ConnectionApprovalTests, FurtherSocketsFromAWaitingHostJoinTheQuestion)
{
    ApprovingEndpoint server (InterprocessConnectionServer::PENDING);

    ClientFrom first ("127.0.0.2", server.port());
    ASSERT_TRUE (pumpUntil ([&] { return server.asked.size() == 1; }));
    ClientFrom second ("127.0.0.2", server.port());
    ClientFrom third ("127.0.0.2", server.port());
    ASSERT_TRUE (pumpUntil ([&] { return server.endpoint.server.getNumPendingSockets() == 3; }));
    // Leaves time for any further question, so a count of one shows the later sockets joined the
    // first.
    corvane::test::pumpFor (100);
    EXPECT_EQ (server.asked.size(), 1) << "one question per host";

    first.send (announceFrame());
    second.send (announceFrame());
    server.endpoint.server.approveConnection ("127.0.0.2", true);

    // Both that spoke become links; the silent third fails the readiness test and is closed.
    ASSERT_TRUE (pumpUntil ([&] { return server.connections() == 2 && third.closedByServer(); }));
    EXPECT_EQ (server.endpoint.server.getNumPendingSockets(), 0);
}

TEST (ConnectionApprovalTests, AFifthPendingSocketOfOneHostIsClosedWhilePlacesRemain)
{
    ApprovingEndpoint server (InterprocessConnectionServer::PENDING);
    std::vector<std::unique_ptr<ClientFrom>> clients;

    for (int i = 0; i < 4; ++i)
        clients.push_back (std::make_unique<ClientFrom> ("127.0.0.11", server.port()));

    ASSERT_TRUE (pumpUntil ([&] { return server.endpoint.server.getNumPendingSockets() == 4; }));
    ClientFrom fifth ("127.0.0.11", server.port());
    ClientFrom otherHost ("127.0.0.12", server.port());
    ASSERT_TRUE (pumpUntil ([&] { return fifth.closedByServer(); }));
    ASSERT_TRUE (pumpUntil ([&] { return server.endpoint.server.getNumPendingSockets() == 5; }));
    EXPECT_FALSE (otherHost.closedByServer());

    for (auto& c : clients)
        EXPECT_FALSE (c->closedByServer());
}

TEST (ConnectionApprovalTests, PendingSocketsAreLimitedPerHostAndInAll)
{
    ApprovingEndpoint server (InterprocessConnectionServer::PENDING);
    std::vector<std::unique_ptr<ClientFrom>> clients;

    // Eight hosts with four sockets each fill the 32 places; a fifth socket of a host and a
    // socket of a ninth host are closed at once.
    for (int host = 1; host <= 8; ++host)
    {
        const auto source = "127.0.0." + juce::String (host + 10);

        for (int i = 0; i < 4; ++i)
            clients.push_back (std::make_unique<ClientFrom> (source.toRawUTF8(), server.port()));
    }

    ASSERT_TRUE (pumpUntil ([&] { return server.endpoint.server.getNumPendingSockets() == 32; }));

    ClientFrom overHost ("127.0.0.11", server.port());
    ClientFrom overAll ("127.0.0.30", server.port());
    ASSERT_TRUE (pumpUntil ([&] { return overHost.closedByServer() && overAll.closedByServer(); }));
    // The closed extras leave the count at 8 × 4 = 32.
    EXPECT_EQ (server.endpoint.server.getNumPendingSockets(), 32);

    for (auto& c : clients)
        EXPECT_FALSE (c->closedByServer());
}

TEST (ConnectionApprovalTests, UndecidedSocketsExpire)
{
    ApprovingEndpoint server (InterprocessConnectionServer::PENDING);
    // Set before any client connects, so the first socket waits only this long.
    server.endpoint.server.setPendingSocketTimeout (300);
    const LogCapture log;

    ClientFrom client ("127.0.0.2", server.port());
    ASSERT_TRUE (pumpUntil ([&] { return client.closedByServer(); }));
    EXPECT_EQ (server.endpoint.server.getNumPendingSockets(), 0);
    EXPECT_TRUE (log.contains ("Connection request from 127.0.0.2 expired"));

    // A later socket from the host is asked about afresh.
    ClientFrom again ("127.0.0.2", server.port());
    // After expiry the host is asked again instead of joining an old question.
    ASSERT_TRUE (pumpUntil ([&] { return server.asked.size() == 2; }));
}

TEST (ConnectionApprovalTests, ListensAgainOnANewPortAfterStop)
{
    LoopbackEndpoint endpoint;
    ASSERT_TRUE (endpoint.listen());
    const auto first = endpoint.port();
    EXPECT_GT (first, 0);

    // After stop the bound port reads -1; port 0 then lets the system choose, so only a positive
    // value is checked.
    endpoint.server.stop();
    EXPECT_EQ (endpoint.server.getBoundPort(), -1);
    ASSERT_TRUE (endpoint.server.beginWaitingForSocket (0, "127.0.0.1"));
    EXPECT_GT (endpoint.server.getBoundPort(), 0);

    // A plain client on the new port must become a link of the same manager.
    auto client = rawClient (endpoint.server.getBoundPort());
    ASSERT_TRUE (pumpUntil ([&] { return endpoint.manager.getNumConnections() == 1; }));
}
