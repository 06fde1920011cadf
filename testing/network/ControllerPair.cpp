/*
 * Builds a Server controller and a ControlClient controller confined to loopback, both made by one
 * factory from the pair's options, with fixed or random node ids. Each side's node manager feeds a
 * recorder that is filtered to the other side's id, and with autoConnect the client links to the
 * server as soon as it discovers it. The server can be replaced with a new one or joined by a
 * second one under the same registration name. Teardown stops the client before the servers, then
 * detaches the recorders before any controller is destroyed.
 */
#include "ControllerPair.h"

#include "testing/MessagePump.h"

#include <utility>

namespace corvane::test
{
namespace
{
juce::int64 randomNodeId()
{
    // Masking the top two bits gives 0 to 2^62 - 1, and adding 1 gives an id from 1 to 2^62:
    // positive, never 0, and with no overflow.
    return (juce::Random::getSystemRandom().nextInt64() & 0x3fffffffffffffffLL) + 1;
}

std::unique_ptr<corvane::network::NetworkController>
makeController (const juce::String& serviceType, juce::int64 id, corvane::network::NodeType type,
                const juce::String& name, const ControllerPair::Options& options,
                corvane::network::NetworkController::ApprovalFunction approval, int tcpBufferSize = 0,
                std::shared_ptr<corvane::network::RetryClock> retryClock = {})
{
    corvane::network::NetworkConfiguration configuration (serviceType);
    // Loopback settings go first, so the option fields set after them take precedence.
    configuration.applyLoopbackSettings();
    configuration.udpPort = options.udpPort;
    configuration.announceTimeoutMs = options.announceTimeoutMs;
    configuration.linkKeepalive = options.linkKeepalive;

    // A size of 0 or less keeps the configuration's default buffer.
    if (tcpBufferSize > 0)
        configuration.tcpBufferSize = tcpBufferSize;
    configuration.localNodeIdProvider = [id] { return id; };
    configuration.retryClock = std::move (retryClock);

    // Only the client gets the discovery overrides; a server keeps its service type's backend.
    if (type == corvane::network::NodeType::ControlClient)
    {
        configuration.discoveryDnsSd = options.clientDnsSd;
        configuration.discoveryGraceMs = options.clientDiscoveryGraceMs;
    }

    // Node id 0 asks the controller for its id, which the provider above answers.
    return std::make_unique<corvane::network::NetworkController> (
        configuration, corvane::network::NodeState{0, type, name, false, 0}, std::move (approval));
}
} // namespace

ControllerPair::ControllerPair()
    : ControllerPair (Options{})
{
}

// The ids are read from `options` after it has been moved in, which works because the header
// declares `options` before the ids; `firstServerId` fixes the name for later restarts.
ControllerPair::ControllerPair (Options optionsToUse)
    : options (std::move (optionsToUse))
    , serverId (options.serverId.has_value() ? *options.serverId : randomNodeId())
    , clientId (options.clientId.has_value() ? *options.clientId : randomNodeId())
    , firstServerId (serverId)
{
    server = makeServer (std::move (options.approval));
    // With a fake dns_sd set, the client browses the real service type through the fake, whatever
    // serviceType says.
    client = makeController (options.clientDnsSd != nullptr ? juce::String ("_vexa_xsv._tcp") : options.serviceType,
                             clientId, corvane::network::NodeType::ControlClient, "Vexa Desktop App", options, {}, 0,
                             options.clientRetryClock);

    // Each recorder keeps only events about the other side's node.
    serverEvents.onlyNodeId = clientId;
    clientEvents.onlyNodeId = serverId;
    server->getNodeManager().addListener (&serverEvents);
    client->getNodeManager().addListener (&clientEvents);

    if (options.autoConnect)
    {
        // `serverId` is read when a node appears, not when the handler is set, so after
        // restartServer with a new id the client connects to the new node.
        clientEvents.onNodeAdded = [this] (corvane::network::INode* node)
        {
            if (node->getNodeId() == serverId)
                node->connect();
        };
    }
}

ControllerPair::~ControllerPair()
{
    // The client goes first, so the server sees its goodbye rather than a broken link.
    client->stop();
    server->stop();

    if (secondServer != nullptr)
        secondServer->stop();

    // The recorders are detached before the controllers are destroyed, so no notification reaches
    // a recorder during destruction.
    client->getNodeManager().removeListener (&clientEvents);
    server->getNodeManager().removeListener (&serverEvents);
    client.reset();
    server.reset();
    secondServer.reset();
}

std::unique_ptr<corvane::network::NetworkController>
ControllerPair::makeServer (corvane::network::NetworkController::ApprovalFunction approval,
                            const juce::String& suffix) const
{
    // The name stays the first server's when the id changes, as a restarted service's does.
    const auto tag = juce::String::toHexString (firstServerId).substring (0, 8);
    return makeController (options.serviceType, serverId, corvane::network::NodeType::Server,
                           "XSV (test " + tag + ")" + suffix, options, std::move (approval),
                           options.serverTcpBufferSize);
}

void ControllerPair::restartServer (std::optional<juce::int64> newId)
{
    // The stopped server keeps its listening port until it goes, so the new one gets another.
    server->stop();
    // The old server's notifications stop reaching the recorder before its replacement is
    // attached.
    server->getNodeManager().removeListener (&serverEvents);

    if (newId.has_value())
    {
        // The client's recorder accepts the new id as well as its original filter id.
        clientEvents.alsoNodeIds.push_back (*newId);
        serverId = *newId;
    }

    // `previous` keeps the old controller alive until the function returns, so it is destroyed
    // only after the new server has started.
    auto previous = std::exchange (server, makeServer ({}));
    server->getNodeManager().addListener (&serverEvents);
    server->start ({});
}

corvane::network::NetworkController& ControllerPair::startSecondServer()
{
    // Only one second server is allowed at a time.
    jassert (secondServer == nullptr);
    secondServer = makeServer ({}, " #2");
    secondServer->start ({});
    return *secondServer;
}

void ControllerPair::start()
{
    server->start ({});
    client->start ({});
}

bool ControllerPair::waitUntilConnected (int timeoutMs)
{
    // True only when each side holds the other as a node and both links report connected; false on
    // timeout.
    return pumpUntil (
        [this]
        {
            auto* onClient = serverNodeOnClient();
            auto* onServer = clientNodeOnServer();
            return onClient != nullptr && onClient->isConnected() && onServer != nullptr && onServer->isConnected();
        },
        timeoutMs);
}

corvane::network::Node* ControllerPair::serverNodeOnClient()
{
    // Looks up the current `serverId`, which restartServer may have changed.
    return client->getNodeManager().getNode (serverId);
}

corvane::network::Node* ControllerPair::clientNodeOnServer()
{
    return server->getNodeManager().getNode (clientId);
}
} // namespace corvane::test
