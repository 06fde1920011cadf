#pragma once

#include "core/NodeType.h"
#include "core/SocketAddress.h"

#include "servus/Servus.h"

#include <juce_events/juce_events.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace corvane::network::NetworkDiscovery
{
/** Finds servers by browsing their zeroconf service type on a thread of its own ("Server
    Discovery"), keeps the list of instances seen, resolves their host names to IPv4 addresses
    and reports added, renewed (a later "crDate") and removed servers on the message thread. A
    registration under a known name that carries another node id is another server: the old one
    is reported removed, the new one added. */
class ServerDiscovery : private juce::Thread, private servus::Listener, private juce::AsyncUpdater
{
public:
    /** One server instance seen and not yet removed. */
    struct ServiceDetails
    {
        juce::String host; ///< host name as resolved, without its trailing dot
        std::uint16_t port = 0;
        juce::int64 nodeId = 0;
        NodeType nodeType = NodeType::UnknownNode;
        juce::String instanceName;
        juce::Time creationDate;
        bool reported = false;   ///< reported as added (its address resolved once)
        bool withdrawn = false;  ///< its removal waits to be reported; a new registration is another entry
        bool askedAgain = false; ///< resolveAgain asked the daemon where it is; no answer yet
    };

    /** Reports a server: its first IPv4 address with its port, node id, type and instance name. */
    using ServerFunction = std::function<void (const SocketAddress&, juce::int64, NodeType, const juce::String&)>;

    /** Browses the service type on the given interface index (0: every interface). */
    explicit ServerDiscovery (const juce::String& serviceType, int interfaceIndex = 0);

    /** Stops browsing and waits for the thread. */
    ~ServerDiscovery() override;

    /** Creates the zeroconf object and starts browsing; set the callbacks first. */
    void start();

    /** Stops the browsing thread promptly, however many instances wait to be resolved, and
        forgets what was seen: nothing is reported after it, and a later start reports every
        server it finds again. Message thread. */
    void stop();

    /** Asks the zeroconf daemon again, on the browsing thread, where the server with that id is
        now: a registration that moved to another host or port is reported as renewed. The daemon
        may fold a withdrawal and a new registration under the same name into the entry it had,
        and a browse then reports neither: only resolving the instance again finds a service that
        restarted. The answer counts as a renewal when it names another host, port or node id,
        whatever its date: a clock stepped back between two starts must not hide a restart.
        Nothing happens for an id not seen. Message thread. */
    void resolveAgain (juce::int64 nodeId);

    /** Whether an instance that carries the node id is held (seen and not withdrawn). */
    bool holds (juce::int64 nodeId) const;

    /** Whether the browsing thread runs. */
    bool isRunning() const { return isThreadRunning(); }

    /** A copy of the list of instances seen. */
    std::vector<ServiceDetails> getServices() const;

    ServerFunction serverAddedCallback;                      ///< a new server (message thread)
    ServerFunction serverUpdatedCallback;                    ///< a server registered again later (message thread)
    std::function<void (juce::int64)> serverRemovedCallback; ///< a server withdrew (message thread)

    /** Resolves a host name to IPv4 address texts (getAddressInfo; replaceable in tests). */
    std::function<juce::StringArray (const juce::String& host, int port)> resolveAddresses;

private:
    void run() override;
    void instanceAdded (const std::string& instance) override;
    void instanceRemoved (const std::string& instance) override;
    void handleAsyncUpdate() override;

    void resolveRequested();
    void reportQueue (std::deque<juce::String>& queue, bool updates);
    void reportRemovals();
    void withdraw (ServiceDetails& details);
    ServiceDetails* findById (juce::int64 nodeId);
    ServiceDetails* findLive (const juce::String& instanceName);
    bool isReportedElsewhere (const ServiceDetails& details) const;

    const juce::String serviceType;
    const int interfaceIndex;
    std::unique_ptr<servus::Servus> servus;

    juce::CriticalSection lock;
    std::vector<ServiceDetails> services;

    /** Instance names waiting to be reported added or renewed: the instances of one id (every
        service of one machine carries the machine's id) are told apart by name. */
    std::deque<juce::String> addedQueue, updatedQueue;

    /** Instance names withdrawn and not yet handled: every service of one machine carries the
        machine's node id, so a withdrawal is known by its instance, not its id. */
    std::deque<juce::String> removedQueue;

    /** Instance names to resolve again on the browsing thread. */
    std::vector<juce::String> resolveRequests;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ServerDiscovery)
};
} // namespace corvane::network::NetworkDiscovery
