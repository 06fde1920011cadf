#include "controller/NetworkController.h"

#include "core/CorvaneNetworkException.h"
#include "core/LocalNodeId.h"
#include "nodes/AnnounceMessage.h"
#include "nodes/GoodByeMessage.h"
#include "transport/JuceInterprocessConnection.h"

namespace corvane::network
{
namespace
{
constexpr int connectTimeoutMs = 30000;

NodeState withLocalNodeId (NodeState state, const NetworkConfiguration& configuration)
{
    if (state.nodeId == 0)
        state.nodeId = LocalNodeId::resolve (configuration);
    return state;
}
} // namespace

NetworkController::NetworkController (const NetworkConfiguration& config, NodeState local, ApprovalFunction approval)
    : configuration (config)
    , retryClock (configuration.retryClock != nullptr ? *configuration.retryClock : RetryClock::getSystemClock())
    , localState (withLocalNodeId (std::move (local), config))
    , dispatcher (messageMap, (unsigned int) juce::jmax (1, config.maxQueuedMessages))
    , datagramGate (localState.nodeType, dispatcher, refusalLog)
    , linkGate (
          *this, [this] (const NetworkMessage& message) { return routeLinkMessage (message); }, refusalLog)
    , udpServer (std::make_unique<UDPServer> ((unsigned int) juce::jmax (1, config.udpBufferSize)))
    , udpClient (UDPClient::createFor (config))
    , listener (std::make_unique<ConnectionServer> (*this, true, std::move (approval),
                                                    JuceInterprocessConnection::defaultMaxFrameSize,
                                                    config.maxQueuedBytesPerLink, config.linkKeepalive))
    , advertiser (std::make_unique<NetworkDiscovery::Advertiser> (localState, configuration))
    , discovery (std::make_unique<NetworkDiscovery::ServerDiscovery> (
          configuration.serviceType, configuration.getZeroconfInterfaceIndex(),
          configuration.discoveryDnsSd != nullptr ? *configuration.discoveryDnsSd
                                                  : servus::dnssd::DnsSdFunctions::System(),
          configuration.discoveryGraceMs > 0 ? configuration.discoveryGraceMs
                                             : NetworkDiscovery::ServerDiscovery::reannounceGraceMs))
    , nodeManager (localState)
{
    if (localState.nodeType == NodeType::ControlClient)
        listener->setMaxIncomingLinks (maxClientIncomingLinks);
}

NetworkController::~NetworkController()
{
    stop();
    masterReference.clear();

    // Links accepted after stop and the threads that stop leaves running end here, before any
    // member they call back into goes.
    listener.reset();
    discovery.reset();
    terminateAllConnections();
    advertiser.reset();
    udpServer.reset();
}

void NetworkController::connectionAdded (Connection* connection)
{
    // Every link's messages pass the gate; it hands those of a link opened for a node to that
    // node's map.
    connection->registerMessageDispatcher (&linkGate);
}

bool NetworkController::start (std::function<void()> onPermissionDenied)
{
    if (started.load())
        return true;

    nodeManager.init (
        messageMap, [this] (int connectionId) { return connectionAccepted (connectionId); },
        [this] (const SocketAddress& address, juce::int64 nodeId) { connectNode (address, nodeId); },
        [this] (int connectionId) { disconnect (connectionId); });
    nodeManager.setAnnounceHandler ([this] (const juce::String& address, int port)
                                    { sendAnnounceMessage (address, DatagramToAddress, port); });
    nodeManager.setNodeRemovedHandler ([this] (juce::int64 nodeId) { handleNodeRemoved (nodeId); });
    nodeManager.setRefusalLog (&refusalLog);

    discoveryPort = udpServer->start (0, configuration.bindAddress, &datagramGate) ? udpServer->getBoundPort() : -1;

    if (!udpClient->bindToPort (0, configuration.bindAddress))
        juce::Logger::writeToLog ("NetworkController: the datagram sender cannot bind to " + configuration.bindAddress);

    const bool listening = listener->start (linkMadeCallback(), linkLostCallback(), configuration.bindAddress);

    if (listening)
    {
        tcpPort = listener->getBoundPort();

        if (localState.nodeType == NodeType::ControlClient)
        {
            // The discovery keeps browsing after stop: what it reports then would bring nodes back
            // into a stopped controller (and open links from it), so it is ignored.
            discovery->serverAddedCallback =
                [this] (const SocketAddress& address, juce::int64 id, NodeType type, const juce::String& name)
            {
                if (started.load())
                    nodeManager.createAndAddNode (address, id, type, name);
            };
            // A renewal of a server whose node said goodbye meanwhile brings the node back.
            discovery->serverUpdatedCallback =
                [this] (const SocketAddress& address, juce::int64 id, NodeType type, const juce::String& name)
            {
                if (!started.load())
                    return;

                if (nodeManager.getNode (id) != nullptr)
                    nodeManager.updateNode (address, id);
                else
                    nodeManager.createAndAddNode (address, id, type, name);
            };
            discovery->isLinkUp = [this] (juce::int64 id)
            {
                const auto* node = nodeManager.getNode (id);
                return node != nullptr && node->isConnected();
            };
            discovery->serverRemovedCallback = [this] (juce::int64 id)
            {
                if (!started.load())
                    return;

                const juce::ScopedValueSetter<bool> removing (removingForDiscovery, true);
                nodeManager.removeNode (id);
            };
            discovery->start();
        }
        else if (localState.nodeType == NodeType::Server)
        {
            advertiser->start (discoveryPort, tcpPort, std::move (onPermissionDenied));
        }
    }
    else
    {
        juce::Logger::writeToLog ("NetworkController: the TCP listener cannot listen; this program is not findable");
    }

    started = true;
    return true;
}

void NetworkController::stop()
{
    if (!started.load())
        return;

    GoodByeMessage goodbye;
    goodbye.nodeId = (std::uint64_t) localState.nodeId;

    if (localState.nodeType == NodeType::Server)
        sendMessage (goodbye, BroadcastDatagram, 0);
    else
        sendMessage (goodbye, ToAllConnections, -1);

    if (stoppedCallback)
        stoppedCallback();

    started = false;

    terminateAllConnections();
    connector.cancelAll();
    openingLinks.clear();
    closingLinks.clear();
    linkOwners.clear();
    linkTargets.clear();
    linkAcceptedAt.clear();
    outgoingLinks.clear();
    connectRetry.clear();
    lookUpRetry.clear();
    connectionCount = 0;

    udpServer->stop();
    advertiser->stop();
    nodeManager.reset();
}

NetworkMessage NetworkController::serialise (const std::function<void (NetworkStream&)>& write, size_t limit)
{
    for (auto capacity = juce::jmin (initialSerialisationSize, limit);; capacity = juce::jmin (capacity * 2, limit))
    {
        NetworkMessage buffer (capacity);
        auto stream = NetworkStream::forWriting (buffer);

        try
        {
            write (stream);
        }
        catch (const CorvaneNetworkException&)
        {
            // Too small: try twice the size, unless the limit itself was too small.
            if (capacity >= limit)
                throw;

            continue;
        }

        buffer.size = (std::uint32_t) stream.getWrittenSize();
        return buffer;
    }
}

int NetworkController::bufferSizeFor (MessageSendScheme scheme) const noexcept
{
    const bool overTcp = scheme == ToConnection || scheme == ToAllConnections;
    return juce::jmax (1, overTcp ? configuration.tcpBufferSize : configuration.udpBufferSize);
}

void NetworkController::sendNetworkMessage (NetworkMessage& message, MessageSendScheme scheme, int argument)
{
    switch (scheme)
    {
        case BroadcastDatagram:
            udpClient->sendMessage (message, configuration.udpPort, configuration.useBroadcast);
            break;

        case DatagramToAddress:
            udpClient->sendMessage (message, argument, false);
            break;

        case ToConnection:
            sendMessageTo (argument, message);
            break;

        case ToAllConnections:
            sendMessageToAll (message, argument);
            break;

        case ToConnectedNodes:
            for (const auto& address : nodeManager.getConnectedNodeDiscoveryAddresses())
            {
                message.peerAddress = address.getAddressText();
                udpClient->sendMessage (message, address.port, false);
            }
            break;

        default:
            break;
    }
}

void NetworkController::sendAnnounceMessage (const juce::String& address, MessageSendScheme scheme, int argument)
{
    AnnounceMessage announce;
    announce.discoveryPort = discoveryPort < 0 ? AnnounceMessage::noDiscoveryPort : (std::uint32_t) discoveryPort;
    announce.tcpPort = (std::uint32_t) tcpPort;
    announce.reservedValue = 0;
    announce.nodeType = localState.nodeType;
    announce.nodeId = localState.nodeId;
    announce.name = localState.name;
    announce.isBroadcast = scheme == BroadcastDatagram;
    announce.peerAddress = address;
    sendMessage (announce, scheme, argument);
}

Connection* NetworkController::connect (const SocketAddress& address)
{
    juce::Logger::writeToLog ("Connecting to " + address.toString());
    auto socket = std::make_unique<juce::StreamingSocket>();

    if (!socket->connect (address.getAddressText(), address.port, connectTimeoutMs))
        return nullptr;

    return addOutgoingLink (std::move (socket), std::nullopt, address);
}

void NetworkController::connectNode (const SocketAddress& address, juce::int64 nodeId, const juce::String& why)
{
    // A node gets one link at a time. With two links waiting for announces, each side may accept
    // a different one: the peer's messages then arrive over a link this side drops, and the link
    // this side accepted is closed by the peer's announce deadline, so the node never gets its
    // messages. A second connect while the first link is being opened or waits (the automatic
    // connection and another caller, or a node reported twice) therefore goes on with that one.
    if (const auto opening = openingLinks.find (nodeId); opening != openingLinks.end())
    {
        if (opening->second.address == address)
        {
            juce::Logger::writeToLog ("Connecting to " + address.toString() + ": a link to node " +
                                      juce::String (nodeId) + " is still being opened");
            return;
        }

        // The node moved while a link to its old address was being opened (discovery reported
        // it at another one: a service that restarted, or an old registration withdrawn). That
        // attempt may wait for its timeout or fail, and nothing would then connect where the
        // node is now, so it is dropped for one to the new address.
        juce::Logger::writeToLog ("Connecting to " + address.toString() + ": node " + juce::String (nodeId) +
                                  " moved there from " + opening->second.address.toString() +
                                  ", where its link was still being opened");
        stopOpeningLink (nodeId);
    }

    if (auto* waiting = findLinkWaitingFor (nodeId))
    {
        juce::Logger::writeToLog ("Connecting to " + address.toString() + ": connection " +
                                  juce::String (waiting->getId()) + " is still waiting for the announce");
        return;
    }

    juce::Logger::writeToLog ("Connecting to " + address.toString() + (why.isEmpty() ? juce::String() : " " + why));

    // The connect may wait until its timeout (a port that drops connection attempts), so it runs
    // off the message thread; the controller may stop, or the node go, meanwhile.
    const auto attempt = connector.open (address, connectTimeoutMs,
                                         [this, nodeId, address] (std::unique_ptr<juce::StreamingSocket> socket)
                                         { linkOpened (nodeId, address, std::move (socket)); });
    openingLinks[nodeId] = {attempt, address};
}

void NetworkController::linkOpened (juce::int64 nodeId, const SocketAddress& address,
                                    std::unique_ptr<juce::StreamingSocket> socket)
{
    openingLinks.erase (nodeId);

    if (socket == nullptr)
    {
        juce::Logger::writeToLog ("Failed connection to: " + address.toString());
        findUnreachedNode (nodeId);
        return;
    }

    addOutgoingLink (std::move (socket), nodeId, address);
}

void NetworkController::findUnreachedNode (juce::int64 nodeId)
{
    auto* node = nodeManager.getNode (nodeId);

    if (localState.nodeType != NodeType::ControlClient || !started.load() || node == nullptr || node->isConnected() ||
        !isOnThisMachine (node->getTcpAddress().address))
        return;

    // The service may have gone from that address while the attempt was made (it restarted, or
    // an old registration of it was withdrawn) and registered again where the daemon folds the
    // renewal into the entry discovery holds, so that nothing new is reported: only asking
    // where it is finds it, as after a lost link.
    if (const auto delay = lookUpRetry.schedule (nodeId); delay > 0)
        juce::Logger::writeToLog ("Node " + juce::String (nodeId) +
                                  " could not be reached; asking the discovery where it is until it connects or goes, "
                                  "next in " +
                                  juce::String (delay) + " ms");
}

Connection* NetworkController::addOutgoingLink (std::unique_ptr<juce::StreamingSocket> socket,
                                                std::optional<juce::int64> owner, const SocketAddress& address)
{
    // The link's callbacks and messages reach the message thread only after this returns, and it
    // reads nothing before its owner is filed, so every message it brings is routed to the node.
    return listener->addConnectedSocket (std::move (socket),
                                         [this, owner, address] (Connection& connection)
                                         {
                                             outgoingLinks.add (connection.getId());

                                             if (owner.has_value())
                                             {
                                                 linkOwners[connection.getId()] = *owner;
                                                 linkTargets[connection.getId()] = address;
                                             }
                                         });
}

void NetworkController::stopOpeningLink (juce::int64 nodeId)
{
    if (const auto opening = openingLinks.find (nodeId); opening != openingLinks.end())
    {
        connector.cancel (opening->second.attempt);
        openingLinks.erase (opening);
    }
}

bool NetworkController::isAttemptUnderWay (juce::int64 nodeId) const
{
    return isOpeningLink (nodeId) || findLinkWaitingFor (nodeId) != nullptr;
}

Connection* NetworkController::findLinkWaitingFor (juce::int64 nodeId) const
{
    for (const auto& [connectionId, owner] : linkOwners)
        if (owner == nodeId && !closingLinks.contains (connectionId) && !isAccepted (connectionId))
            if (auto* connection = getConnection (connectionId))
                return connection;

    return nullptr;
}

void NetworkController::forgetRetries (juce::int64 nodeId)
{
    connectRetry.forget (nodeId);
    lookUpRetry.forget (nodeId);
}

void NetworkController::closeLinksOpenedFor (juce::int64 nodeId)
{
    forgetRetries (nodeId);
    stopOpeningLink (nodeId);
    juce::Array<int> opened;

    for (const auto& [connectionId, owner] : linkOwners)
        if (owner == nodeId)
            opened.add (connectionId);

    for (auto connectionId : opened)
        disconnect (connectionId);
}

void NetworkController::handleNodeRemoved (juce::int64 nodeId)
{
    closeLinksOpenedFor (nodeId);

    if (localState.nodeType != NodeType::ControlClient || !started.load() || removingForDiscovery)
        return;

    // The node said goodbye while the discovery may still hold its registration: its service may
    // come back under the same name, as the same node or another, and the daemon may fold that
    // into the entry it had, so a service of this machine is asked for again until it is back or
    // withdrawn (lookUpAgain, which asks the discovery). This runs under the node manager's lock,
    // under which the discovery may be asked too: the discovery takes no other lock and calls out
    // to nothing while it holds its own (it reports after letting go of it), so the two locks are
    // never taken in both orders, on any thread.
    if (auto* node = nodeManager.getNode (nodeId); node != nullptr && isOnThisMachine (node->getTcpAddress().address))
    {
        juce::Logger::writeToLog ("Node " + juce::String (nodeId) +
                                  " said goodbye; asking the discovery where it is until it comes back or goes");
        lookUpRetry.schedule (nodeId);
    }
}

void NetworkController::closeLinkUnlessAnnounced (int connectionId)
{
    if (closingLinks.contains (connectionId) || isAccepted (connectionId))
        return;

    if (auto* connection = getConnection (connectionId))
    {
        refusalLog.refused (connection->getHostName(), "no announce",
                            "Closing connection " + juce::String (connectionId) + " from " + connection->getHostName() +
                                ": no announce within " + juce::String (configuration.announceTimeoutMs) + " ms");
        disconnect (connectionId);
    }
}

void NetworkController::disconnect (int connectionId)
{
    juce::Logger::writeToLog ("disconnecting connectionId: " + juce::String (connectionId) + "\n");

    if (closingLinks.contains (connectionId))
        return;

    if (auto* connection = getConnection (connectionId))
    {
        connection->close();
        handleConnectionClosed (connectionId, false);
    }
}

bool NetworkController::connectionAccepted (int connectionId)
{
    // A link this side has closed has had its end handled already: accepting it would hold its
    // node on a link that is gone, whose end nobody reports again.
    if (closingLinks.contains (connectionId))
    {
        juce::Logger::writeToLog ("NetworkController::connectionAccepted - connectionId " +
                                  juce::String (connectionId) + " is closed");
        return false;
    }

    if (!setAccepted (connectionId))
    {
        juce::Logger::writeToLog ("NetworkController::connectionAccepted - connectionId " +
                                  juce::String (connectionId) + " not found!");
        return false;
    }

    // The node connected: no other attempt is due. Getting through the handshake says nothing
    // about the next link yet (a peer that holds a node of this id already accepts the link and
    // ends it right after), so the pauses stay as they are; only a link that lasts starts them
    // from the first again (handleConnectionClosed).
    if (const auto owner = linkOwners.find (connectionId); owner != linkOwners.end())
    {
        connectRetry.cancel (owner->second);
        lookUpRetry.cancel (owner->second);
        linkAcceptedAt[connectionId] = retryClock.getMilliseconds();
    }

    if (newConnectionAcceptedCallback)
        newConnectionAcceptedCallback (connectionId);

    return true;
}

void NetworkController::registerNewConnectionAcceptedCallback (std::function<void (int)> callback)
{
    newConnectionAcceptedCallback = std::move (callback);
}

void NetworkController::approveConnection (const juce::String& host, bool approved)
{
    listener->approveConnection (host, approved);
}

void NetworkController::updateName (const juce::String& name)
{
    if (name.isNotEmpty())
        localState.name = name;
}

int NetworkController::handleConnectionAccept (Connection& connection)
{
    const auto connectionId = connection.getId();
    juce::Logger::writeToLog ("NetworkController::onConnectionMade " + juce::String (connectionId));
    ++connectionCount;
    sendAnnounceMessage (configuration.destinationAddress, ToConnection, connectionId);

    // A peer that connects must announce itself soon; links this side opened wait for the
    // other side's decision (its approval may take a while).
    if (!outgoingLinks.contains (connectionId))
        retryClock.callAfterDelay (configuration.announceTimeoutMs,
                                   [self = juce::WeakReference<NetworkController> (this), connectionId]
                                   {
                                       if (self != nullptr)
                                           self->closeLinkUnlessAnnounced (connectionId);
                                   });

    if (connectionMadeCallback)
        connectionMadeCallback (connectionId);

    return connectionId;
}

void NetworkController::handleConnectionClosed (int connectionId, bool closedByPeer)
{
    if (closingLinks.contains (connectionId))
        return;

    juce::Logger::writeToLog ("NetworkController::onConnectionLost " + juce::String (connectionId));
    --connectionCount;

    // The peer closed a link this side opened for a node before the node's announce came over
    // it: the peer refused or dropped the attempt (a server closes a connection it cannot hold
    // at once), which says nothing about later attempts.
    const auto owner = linkOwners.find (connectionId);
    const auto refusedNode = closedByPeer && owner != linkOwners.end() && !isAccepted (connectionId)
                                 ? std::optional<juce::int64> (owner->second)
                                 : std::nullopt;

    // The peer ended a link after the handshake: the node may come back elsewhere.
    const auto lostNode = closedByPeer && owner != linkOwners.end() && isAccepted (connectionId)
                              ? std::optional<juce::int64> (owner->second)
                              : std::nullopt;
    const auto target = linkTargets.find (connectionId);
    const auto lostTarget = target != linkTargets.end() ? std::optional<SocketAddress> (target->second) : std::nullopt;

    // A link that lasted starts its node's pauses from the first again; one that ended soon
    // after the node's announce accepted it leaves them growing.
    const auto accepted = linkAcceptedAt.find (connectionId);
    const auto lastedMs = accepted != linkAcceptedAt.end()
                              ? std::optional<juce::int64> (retryClock.getMilliseconds() - accepted->second)
                              : std::nullopt;

    if (owner != linkOwners.end() && lastedMs.value_or (0) >= ConnectRetry::linkLastedMs)
        forgetRetries (owner->second);

    if (connectionLostCallback)
        connectionLostCallback (connectionId);

    nodeManager.connectionLost (connectionId);

    // A server that the zeroconf daemon withdrew, or has not reported again since it came back
    // from a restart, was held only for this link: the discovery drops it unless a link is up.
    if (owner != linkOwners.end() && localState.nodeType == NodeType::ControlClient)
        discovery->linkEnded (owner->second);

    removeLinkLater (connectionId);

    if (refusedNode.has_value())
        connectAgainLater (*refusedNode);

    if (lostNode.has_value() && localState.nodeType == NodeType::ControlClient)
        findLostNode (*lostNode, lostTarget, lastedMs.value_or (0));
}

void NetworkController::findLostNode (juce::int64 nodeId, const std::optional<SocketAddress>& lostTarget,
                                      juce::int64 lastedMs)
{
    auto* node = nodeManager.getNode (nodeId);

    // A service elsewhere is never connected automatically, so nothing is done to find it.
    if (!started.load() || node == nullptr || !isOnThisMachine (node->getTcpAddress().address))
        return;

    // Discovery moved the node to another registration while the old link was still up (a
    // service started while the old one still held its name): that is where it is now.
    if (lostTarget.has_value() && node->getTcpAddress() != *lostTarget)
    {
        juce::Logger::writeToLog ("The link to node " + juce::String (nodeId) + " at " + lostTarget->toString() +
                                  " ended; connecting to its new address " + node->getTcpAddress().toString());
        node->connect();
    }

    const auto delay = lookUpRetry.schedule (nodeId);
    juce::Logger::writeToLog ("The link to node " + juce::String (nodeId) + " ended after " + juce::String (lastedMs) +
                              " ms; asking the discovery where it is until it connects or goes" +
                              (delay > 0 ? ", next in " + juce::String (delay) + " ms" : juce::String()));
}

void NetworkController::lookUpAgain (juce::int64 nodeId)
{
    // The zeroconf daemon may not have the restarted service yet: it is asked again, with longer
    // pauses, for as long as the node stays known and unconnected (and the node is connected
    // again where the discovery holds it), or, when the node said goodbye, for as long as the
    // discovery holds its registration. Only a service of this machine is looked for: one
    // elsewhere is never connected automatically.
    if (!started.load())
        return;

    if (auto* node = nodeManager.getNode (nodeId))
    {
        if (node->isConnected() || !isOnThisMachine (node->getTcpAddress().address))
            return;

        connectWhereDiscoveryHolds (*node);
    }
    else if (!discovery->holds (nodeId))
    {
        return;
    }

    discovery->resolveAgain (nodeId);
    lookUpRetry.schedule (nodeId);
}

void NetworkController::connectWhereDiscoveryHolds (Node& node)
{
    const auto nodeId = node.getNodeId();

    // The service may still run where it was, its link ended from outside (it closed a link that
    // fell behind, or something between the two ended it): discovery then holds the node at its
    // address and reports nothing new, so only connecting finds it. An attempt under way (a link
    // waiting for the announce, another attempt after a refusal) is left to finish.
    if (!discovery->holds (nodeId) || isAttemptUnderWay (nodeId) || connectRetry.isScheduled (nodeId))
        return;

    connectNode (node.getTcpAddress(), nodeId,
                 "again: the link to node " + juce::String (nodeId) + " ended and the discovery still holds it");
}

void NetworkController::connectAgainLater (juce::int64 nodeId)
{
    auto* node = nodeManager.getNode (nodeId);

    if (!started.load() || node == nullptr || node->isConnected())
        return;

    // Only a peer on this machine is tried again. A peer elsewhere may ask its user to approve
    // each attempt, and an attempt the user denied must not come back as a new question.
    if (!isOnThisMachine (node->getTcpAddress().address))
        return;

    if (const auto delay = connectRetry.schedule (nodeId); delay > 0)
        juce::Logger::writeToLog ("Connection to " + node->getTcpAddress().toString() +
                                  " was closed before the handshake; connecting again in " + juce::String (delay) +
                                  " ms");
}

bool NetworkController::isOnThisMachine (const juce::IPAddress& address)
{
    if (address.isNull())
        return false;

    if (!address.isIPv6 && address.address[0] == 127)
        return true;

    return juce::IPAddress::getAllAddresses (false).contains (address);
}

void NetworkController::connectAgain (juce::int64 nodeId)
{
    auto* node = nodeManager.getNode (nodeId);

    // An attempt still under way (a link waiting for the peer's approval) is left to finish:
    // connecting goes on with a link that still waits for the announce.
    if (started.load() && node != nullptr && !node->isConnected())
        node->connect();
}

void NetworkController::removeLinkLater (int connectionId)
{
    // The link may be the one whose callback is running (a goodbye over it, its own loss), so
    // it leaves the send paths at once and is destroyed only after that callback has returned.
    closingLinks.add (connectionId);
    linkOwners.erase (connectionId);
    linkTargets.erase (connectionId);
    linkAcceptedAt.erase (connectionId);
    outgoingLinks.removeValue (connectionId);
    clearAccepted (connectionId);

    juce::MessageManager::callAsync (
        [self = juce::WeakReference<NetworkController> (this), connectionId]
        {
            if (self == nullptr || !self->closingLinks.contains (connectionId))
                return;

            self->closingLinks.removeValue (connectionId);
            self->removeConnection (connectionId);
        });
}

MessageClientMap* NetworkController::routeLinkMessage (const NetworkMessage& message)
{
    const auto owner = linkOwners.find (message.connectionId);

    if (owner == linkOwners.end())
        return &messageMap;

    const auto nodeId = owner->second;

    // A link speaks only for the node it was opened for, whose map receives all it brings: the
    // port of a stale registration may now belong to another service, whose announce must not
    // connect another node over it.
    if (const auto announced = announcedNodeId (message); announced.has_value() && *announced != nodeId)
    {
        refuseLinkOfAnotherNode (message.connectionId, nodeId, *announced, message.peerAddress);
        return nullptr;
    }

    if (auto* node = nodeManager.getNode (nodeId))
        return &node->getMessageMap();

    return nullptr;
}

std::optional<juce::int64> NetworkController::announcedNodeId (const NetworkMessage& message)
{
    if (message.size == 0 || message.data.empty() || message.data[0] != AnnounceMessage::messageType)
        return std::nullopt;

    AnnounceMessage announce;
    auto stream = NetworkStream::forReading (message);

    try
    {
        announce.deserialise (stream);
    }
    catch (const std::exception&)
    {
        return std::nullopt; // the map drops it as it drops every message that does not decode
    }

    return announce.nodeId;
}

void NetworkController::refuseLinkOfAnotherNode (int connectionId, juce::int64 nodeId, juce::int64 announcedId,
                                                 const juce::String& peer)
{
    refusalLog.refused (peer, "announce of another node",
                        "Closing connection " + juce::String (connectionId) + " to " + peer +
                            ": it was opened for node " + juce::String (nodeId) + " and announced node " +
                            juce::String (announcedId));
    disconnect (connectionId);

    // The node is not where that link went: it is looked for as after a link that failed.
    findUnreachedNode (nodeId);
}
} // namespace corvane::network
