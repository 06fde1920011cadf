#pragma once

#include "NodeEventRecorder.h"
#include "controller/NetworkController.h"

#include <memory>
#include <optional>

namespace corvane::test
{
/** A Server controller and a ControlClient controller in one process, confined to loopback,
    with distinct node ids. The client connects to the pair's server as soon as its discovery
    reports it (what the client shell's automatic local connection does), and both node
    managers are recorded.

    Use on the message thread: construct, start(), waitUntilConnected(), exchange messages,
    then destroy (or stop the controllers yourself first). */
class ControllerPair
{
public:
    struct Options
    {
        /** The zeroconf service type: the in-process backend by default; "_vexa_xsv._tcp" goes
            through the real avahi-daemon. */
        juce::String serviceType{"_servus._test"};

        /** Node ids (0 is one too); random positive ids when unset, so pairs in parallel
            processes differ. */
        std::optional<juce::int64> serverId, clientId;

        /** The server's approval function (empty: every link is accepted). */
        corvane::network::NetworkController::ApprovalFunction approval;

        /** Whether the client connects to the server when it is discovered. */
        bool autoConnect = true;

        /** Destination port of both controllers' broadcast-scheme datagrams (on 127.0.0.1). */
        int udpPort = 27454;

        /** How long both controllers give an incoming link to announce itself. */
        int announceTimeoutMs = 10000;

        /** The server's TCP send buffer (the largest message it can send); 0 keeps the default. */
        int serverTcpBufferSize = 0;

        /** How both controllers' links notice a peer that stopped answering. */
        corvane::network::LinkKeepalive linkKeepalive;

        /** The clock that paces the client's retries (empty: the system's). */
        std::shared_ptr<corvane::network::RetryClock> clientRetryClock;

        /** When set, the client browses "_vexa_xsv._tcp" through these dns_sd calls (the
            in-process fake) instead of the service type's backend, so the test plays its
            zeroconf daemon; the server still registers through the service type's. */
        const servus::dnssd::DnsSdFunctions* clientDnsSd = nullptr;

        /** With clientDnsSd: the grace of the client's browse begun again (0: the discovery's own). */
        int clientDiscoveryGraceMs = 0;
    };

    ControllerPair();
    explicit ControllerPair (Options options);
    ~ControllerPair();

    /** Starts the server, then the client. */
    void start();

    /** Stops the server and starts another in its place, under the same name and options (no
        approval function), listening on another port: a restarted service. It keeps the id,
        or takes newId (a service that came back as another node: the client then connects to
        and records that id as the server's). */
    void restartServer (std::optional<juce::int64> newId = std::nullopt);

    /** Starts a second server beside the first, with its id and options (no approval function),
        registered under the first one's name followed by " #2", as a daemon renames a service
        whose name is still taken: a service started while the old one still runs. The pair
        owns it. */
    corvane::network::NetworkController& startSecondServer();

    /** Pumps the message loop until each side knows the other as a connected node. */
    bool waitUntilConnected (int timeoutMs = 20000);

    corvane::network::NetworkController& getServer() noexcept { return *server; }
    corvane::network::NetworkController& getClient() noexcept { return *client; }

    juce::int64 getServerId() const noexcept { return serverId; }
    juce::int64 getClientId() const noexcept { return clientId; }

    /** The server as the client knows it, or null. */
    corvane::network::Node* serverNodeOnClient();

    /** The client as the server knows it, or null. */
    corvane::network::Node* clientNodeOnServer();

    /** Notifications of the server's and the client's node managers. */
    NodeEventRecorder serverEvents, clientEvents;

private:
    std::unique_ptr<corvane::network::NetworkController>
    makeServer (corvane::network::NetworkController::ApprovalFunction approval, const juce::String& suffix = {}) const;

    Options options;
    juce::int64 serverId = 0, clientId = 0;
    juce::int64 firstServerId = 0; ///< names the server's registration, whatever id it has now
    std::unique_ptr<corvane::network::NetworkController> server, client, secondServer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerPair)
};
} // namespace corvane::test
