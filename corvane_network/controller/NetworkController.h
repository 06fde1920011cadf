#pragma once

#include "controller/ConnectRetry.h"
#include "controller/DatagramGate.h"
#include "controller/LinkGate.h"
#include "controller/SocketConnector.h"
#include "core/MessageClientMap.h"
#include "core/MessageDispatcher.h"
#include "core/NetworkConfiguration.h"
#include "core/NetworkStream.h"
#include "core/NodeState.h"
#include "core/RefusalLog.h"
#include "core/RetryClock.h"
#include "discovery/Advertiser.h"
#include "discovery/ServerDiscovery.h"
#include "nodes/NodeStateManager.h"
#include "transport/ConnectionManager.h"
#include "transport/ConnectionServer.h"
#include "transport/UDPClient.h"
#include "transport/UDPServer.h"

#include <atomic>
#include <map>
#include <optional>
#include <type_traits>

namespace corvane::network
{
/** The one peer endpoint of a program, in the Server role (the device service) or the
    ControlClient role. It owns the TCP links (as their ConnectionManager) and the listener that
    accepts them with approval, the datagram receiver and sender, the zeroconf advertiser (server)
    or discovery (client), the node-state manager and the message map with its dispatcher, sends
    messages by one of five schemes and carries out the announce handshake. A link opened for a
    node speaks only for that node: one whose peer announces another node is closed, and the node
    looked for again as after a link that failed. Nothing a link brings after this side closed it
    reaches a handler, and such a link is never accepted.

    start, stop, every link callback and every handler run on the message thread; sends may also
    come from other threads and only ever queue (no send waits for a peer). Received messages
    pass MessageAdmission before any handler sees them. An incoming link whose peer has not
    announced itself within the configuration's announceTimeoutMs is closed; in the ControlClient
    role, where nothing of the system connects to the listener, at most maxClientIncomingLinks
    incoming links are open at once. Links to nodes are opened off the message thread
    (SocketConnector), so a peer whose port drops connection attempts holds up nothing while the
    connect waits for its timeout; a node connected at another address meanwhile (discovery moved
    it) drops that attempt for one to where it is now, and in the ControlClient role a node of
    this machine that could not be reached is looked for as after a lost link (below). A link opened for a node that the
   peer closes before the handshake (a refused connection) is opened again after a pause that grows with each refusal
    (ConnectRetry); a link that ends after the handshake, or that this side closes, is not. Only
    a link that has lasted ConnectRetry::linkLastedMs starts its node's pauses from the first
    again: one that the peer ends soon after the handshake (it already holds a node of this id,
    or cut this side for falling behind) leaves them growing. In the
    ControlClient role, for a node on this machine: when the peer ends the node's accepted link,
    the node is connected at once when discovery has meanwhile moved it to another address, and
    the discovery is asked again where it is, with the same growing pauses, until it connects or
    goes: a service that restarted under its old name may be found only that way, and its new
    address reaches the listeners as nodeAddressUpdated. At each of those pauses, while the
    discovery still holds the node, it is also connected again at the address it has then (one
    line in the log per attempt): a service that kept running, its link ended from outside, is
    where it was, and discovery reports nothing new about it. A node removed while its
    registration stays (it said goodbye) is asked for the same way until its service is back,
    reported as added, or withdrawn. */
class NetworkController : public ConnectionManager
{
public:
    /** How one send is routed; the integer argument of a send means different things per scheme. */
    enum MessageSendScheme
    {
        BroadcastDatagram = 0, ///< datagram to the configured destination and udpPort; argument ignored
        DatagramToAddress = 1, ///< datagram to the message's peerAddress; argument: destination port
        ToConnection = 2,      ///< the one link with the given id, accepted or not
        ToAllConnections = 3,  ///< every accepted link except the given id (-1 skips none)
        ToConnectedNodes = 4   ///< datagram to every connected node at its discovery port; argument ignored
    };

    using ApprovalFunction = InterprocessConnectionServer::ApprovalCallback;

    /** How many incoming links a controller in the ControlClient role keeps open at once. */
    static constexpr int maxClientIncomingLinks = 8;

    /** The size a message's serialisation buffer starts at; it doubles until the message fits
        or the scheme's buffer size is reached. */
    static constexpr size_t initialSerialisationSize = 4096;

    /** Builds every member; nothing is opened. A local node id of 0 is replaced by the
        configuration's id provider or the machine's MAC-address rule. */
    NetworkController (const NetworkConfiguration& configuration, NodeState localState, ApprovalFunction approval = {});

    /** Stops, then closes the listener, the discovery and every remaining link. */
    ~NetworkController() override;

    /** Gives a server's links the controller's gate. */
    void connectionAdded (Connection* connection) override;

    /** Binds the datagram sockets, listens for TCP links and starts the advertiser (server) or
        the discovery (client). onPermissionDenied runs when the system refuses the zeroconf
        registration for lack of the local-network permission. Returns true (also when started). */
    virtual bool start (std::function<void()> onPermissionDenied);

    /** Sends the goodbye, destroys every link, stops the datagram receiver and the advertiser and
        removes every node. The listener keeps listening and the discovery keeps browsing. */
    virtual void stop();

    /** Stamps, serialises and sends a message (only while started). Throws
        CorvaneNetworkException when it does not fit the scheme's buffer. Any thread. */
    template <typename MessageType> void sendMessage (MessageType& message, MessageSendScheme scheme, int argument)
    {
        if (!started.load())
            return;

        if constexpr (std::is_base_of_v<CorvaneBaseMessage, MessageType>)
        {
            message.version = 1;
            message.sequenceNumber = sequenceCounter.fetch_add (1);
        }

        auto buffer = serialise ([&message] (NetworkStream& stream) { message.serialise (stream); },
                                 (size_t) bufferSizeFor (scheme));
        buffer.peerAddress = scheme == BroadcastDatagram ? configuration.destinationAddress : message.peerAddress;
        sendNetworkMessage (buffer, scheme, argument);
    }

    /** Serialises into a buffer sized to the message: it starts at initialSerialisationSize and
        doubles up to limit; throws CorvaneNetworkException when the message does not fit limit. */
    static NetworkMessage serialise (const std::function<void (NetworkStream&)>& write, size_t limit);

    /** Routes a serialised message by the scheme. */
    void sendNetworkMessage (NetworkMessage& message, MessageSendScheme scheme, int argument);

    /** Sends the local announce (isBroadcast only for the broadcast scheme). */
    void sendAnnounceMessage (const juce::String& address, MessageSendScheme scheme, int argument);

    /** Opens a TCP link to the address (30 s timeout) on the calling thread, which waits for it;
        returns it or null. The controller's own links to nodes never come this way: they are
        opened off the message thread. */
    Connection* connect (const SocketAddress& address);

    /** Closes the link with that id and handles it as ended; logs the request either way. */
    void disconnect (int connectionId);

    /** Marks the link accepted and runs the new-connection callback. A link that is gone, or
        that this side has closed (it waits to be destroyed), is not accepted: that is logged and
        false returned. */
    bool connectionAccepted (int connectionId);

    /** Replaces the function run with the id of each newly accepted link. */
    void registerNewConnectionAcceptedCallback (std::function<void (int)> callback);

    /** Forwards a decision about a pending incoming connection from that host. */
    void approveConnection (const juce::String& host, bool approved);

    /** True for a loopback address and for an address of one of this machine's interfaces: the
        peers whose refused links are tried again. */
    static bool isOnThisMachine (const juce::IPAddress& address);

    /** Whether a link to that node is being opened (its connect has not returned yet). */
    bool isOpeningLink (juce::int64 nodeId) const { return openingLinks.count (nodeId) != 0; }

    /** Whether another attempt to connect to that node is scheduled. */
    bool isConnectingAgain (juce::int64 nodeId) const { return connectRetry.isScheduled (nodeId); }

    /** Whether the discovery is to be asked again where that node is. */
    bool isLookingForNode (juce::int64 nodeId) const { return lookUpRetry.isScheduled (nodeId); }

    /** The server instances the discovery holds (ControlClient role; empty otherwise). */
    std::vector<NetworkDiscovery::ServerDiscovery::ServiceDetails> getDiscoveredServers() const
    {
        return discovery->getServices();
    }

    NodeStateManager& getNodeManager() noexcept { return nodeManager; }
    MessageClientMap& getMessageHandlers() noexcept { return messageMap; }
    NodeState getLocalNodeState() const { return localState; }
    int getConnectionCount() const noexcept { return connectionCount; }
    int getDiscoveryPort() const noexcept { return discoveryPort; }

    /** The port of the TCP listener; 0 until it listens. */
    int getTcpPort() const noexcept { return tcpPort; }

    /** The log of refused peer input (rate-limited per peer), for handlers that refuse too. */
    RefusalLog& getRefusalLog() noexcept { return refusalLog; }

    /** Whether the controller is between start and stop. */
    bool isStarted() const noexcept { return started.load(); }

    /** Replaces the local node name unless the new one is empty; nothing is re-announced. */
    void updateName (const juce::String& name);

    std::function<void (int)> connectionMadeCallback; ///< run with the id of every established link
    std::function<void (int)> connectionLostCallback; ///< run with the id of every ended link
    std::function<void()> stoppedCallback;            ///< run by stop after the goodbye

private:
    int bufferSizeFor (MessageSendScheme scheme) const noexcept;
    void connectNode (const SocketAddress& address, juce::int64 nodeId, const juce::String& why = {});
    void linkOpened (juce::int64 nodeId, const SocketAddress& address, std::unique_ptr<juce::StreamingSocket> socket);
    Connection* addOutgoingLink (std::unique_ptr<juce::StreamingSocket> socket, std::optional<juce::int64> owner,
                                 const SocketAddress& address);
    void stopOpeningLink (juce::int64 nodeId);
    int handleConnectionAccept (Connection& connection);
    void handleConnectionClosed (int connectionId, bool closedByPeer = true);

    /** The callbacks of every link, accepted or opened. */
    Connection::ConnectCallback linkMadeCallback()
    {
        return [this] (Connection& connection) { return handleConnectionAccept (connection); };
    }
    Connection::LostCallback linkLostCallback()
    {
        return [this] (int connectionId) { handleConnectionClosed (connectionId); };
    }
    void connectAgainLater (juce::int64 nodeId);
    void connectAgain (juce::int64 nodeId);
    void lookUpAgain (juce::int64 nodeId);
    void findLostNode (juce::int64 nodeId, const std::optional<SocketAddress>& lostTarget, juce::int64 lastedMs);
    void findUnreachedNode (juce::int64 nodeId);
    void connectWhereDiscoveryHolds (Node& node);
    void handleNodeRemoved (juce::int64 nodeId);
    void forgetRetries (juce::int64 nodeId);
    void removeLinkLater (int connectionId);
    void closeLinkUnlessAnnounced (int connectionId);
    void closeLinksOpenedFor (juce::int64 nodeId);

    /** The open link opened for the node that its announce has not yet accepted, or null. */
    Connection* findLinkWaitingFor (juce::int64 nodeId) const;

    /** Whether a link to the node is being opened or waits for its announce. */
    bool isAttemptUnderWay (juce::int64 nodeId) const;
    MessageClientMap* routeLinkMessage (const NetworkMessage& message);

    /** The node id an announce names, or nothing for any other message (or one that does not
        decode). */
    static std::optional<juce::int64> announcedNodeId (const NetworkMessage& message);

    /** Closes a link opened for one node whose peer announced another, and looks for the node
        again. */
    void refuseLinkOfAnotherNode (int connectionId, juce::int64 nodeId, juce::int64 announcedId,
                                  const juce::String& peer);

    NetworkConfiguration configuration;
    RetryClock& retryClock;
    MessageClientMap messageMap;
    std::atomic<bool> started{false};
    int discoveryPort = 0;
    int tcpPort = 0;
    NodeState localState;
    std::atomic<std::uint32_t> sequenceCounter{0};
    RefusalLog refusalLog;
    MessageDispatcher dispatcher;
    DatagramGate datagramGate;
    LinkGate linkGate;
    std::unique_ptr<UDPServer> udpServer;
    std::unique_ptr<UDPClient> udpClient;
    std::unique_ptr<ConnectionServer> listener;
    std::unique_ptr<NetworkDiscovery::Advertiser> advertiser;
    std::unique_ptr<NetworkDiscovery::ServerDiscovery> discovery;
    std::function<void (int)> newConnectionAcceptedCallback;
    NodeStateManager nodeManager;
    int connectionCount = 0;
    bool removingForDiscovery = false; ///< a node is being removed because its registration was withdrawn
    ConnectRetry connectRetry{[this] (juce::int64 nodeId) { connectAgain (nodeId); }, retryClock};
    ConnectRetry lookUpRetry{[this] (juce::int64 nodeId) { lookUpAgain (nodeId); }, retryClock};

    std::map<int, juce::int64> linkOwners;     ///< outgoing link id -> node whose map receives its messages
    std::map<int, SocketAddress> linkTargets;  ///< outgoing link id -> the node's address it was opened to
    std::map<int, juce::int64> linkAcceptedAt; ///< outgoing link id -> when the node's announce accepted it
    /** A link being opened for a node: the connector's attempt and the address it goes to. */
    struct OpeningLink
    {
        int attempt = 0;
        SocketAddress address;
    };

    std::map<juce::int64, OpeningLink> openingLinks; ///< node id -> its attempt at opening a link
    SocketConnector connector;
    juce::SortedSet<int> outgoingLinks; ///< links this side opened (no announce deadline)
    juce::SortedSet<int> closingLinks;  ///< links handled as ended, waiting to be destroyed

    JUCE_DECLARE_WEAK_REFERENCEABLE (NetworkController)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NetworkController)
};
} // namespace corvane::network
