#pragma once

#include "controller/ConnectRetry.h"
#include "core/NodeType.h"
#include "core/SocketAddress.h"

#include "servus/Servus.h"
#include "servus/dnssd/DnsSdFunctions.h"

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
    is reported removed, the new one added.

    A browse that the zeroconf daemon ends (it went away or restarted) or that cannot begin (none
    runs yet) is begun again after a pause, 1 s doubling up to 30 s; the pauses start from the
    first again once a browse has lasted the longest. What the browse begun again reports counts
    as above, so a server it finds with the "crDate" known already is not reported again. A server
    known before that it has not reported within the grace is held only while a link to it is up
    (isLinkUp): it is reported removed at once when none is, or when its link ends (linkEnded). */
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
        bool reported = false;    ///< reported as added (its address resolved once)
        bool withdrawn = false;   ///< its removal waits to be reported; a new registration is another entry
        bool askedAgain = false;  ///< resolveAgain asked the daemon where it is; no answer yet
        bool awaited = false;     ///< known before the browse ended; the browse begun again has not reported it
        bool unannounced = false; ///< not reported again within the grace: held only while its link is up
    };

    /** The pause before a browse is begun again after a number of failures in a row (at least
        one): 1 s, doubling up to 30 s. */
    static int retryPauseMs (int failures);
    static constexpr int firstRetryPauseMs = ConnectRetry::firstDelayMs;
    static constexpr int longestRetryPauseMs = ConnectRetry::maxDelayMs;

    /** How long a browse begun again has to report again the servers known before: a daemon that
        restarts asks the network afresh, and what stands answers within seconds. */
    static constexpr int reannounceGraceMs = longestRetryPauseMs;

    /** Reports a server: its first IPv4 address with its port, node id, type and instance name. */
    using ServerFunction = std::function<void (const SocketAddress&, juce::int64, NodeType, const juce::String&)>;

    /** Browses the service type on the given interface index (0: every interface), through the
        given dns_sd calls (tests answer them in-process); the grace is shortened by tests only. */
    explicit ServerDiscovery (const juce::String& serviceType, int interfaceIndex = 0,
                              const servus::dnssd::DnsSdFunctions& functions = servus::dnssd::DnsSdFunctions::System(),
                              int graceMs = reannounceGraceMs);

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

    /** The link to the node has ended: a server of that id that the browse begun again has not
        reported within the grace is reported removed. Message thread. */
    void linkEnded (juce::int64 nodeId);

    /** Whether the browsing thread runs. */
    bool isRunning() const { return isThreadRunning(); }

    /** A copy of the list of instances seen. */
    std::vector<ServiceDetails> getServices() const;

    ServerFunction serverAddedCallback;                      ///< a new server (message thread)
    ServerFunction serverUpdatedCallback;                    ///< a server registered again later (message thread)
    std::function<void (juce::int64)> serverRemovedCallback; ///< a server withdrew (message thread)

    /** Whether a link to the node is up (message thread); unset: none is. */
    std::function<bool (juce::int64)> isLinkUp;

    /** Resolves a host name to IPv4 address texts (getAddressInfo; replaceable in tests). */
    std::function<juce::StringArray (const juce::String& host, int port)> resolveAddresses;

private:
    void run() override;
    void instanceAdded (const std::string& instance) override;
    void instanceRemoved (const std::string& instance) override;
    void handleAsyncUpdate() override;

    void resolveRequested();
    bool beginBrowsing();
    void browseEnded (const servus::Servus::Result& outcome);
    int putOffBrowse (juce::uint32 now);
    void endGraceIfDue();
    void dropUnannounced();
    void reportQueue (std::deque<juce::String>& queue, bool updates);
    void reportRemovals();
    void withdraw (ServiceDetails& details);
    ServiceDetails* findById (juce::int64 nodeId);
    ServiceDetails* findLive (const juce::String& instanceName);
    bool isReportedElsewhere (const ServiceDetails& details) const;

    const juce::String serviceType;
    const int interfaceIndex;
    const servus::dnssd::DnsSdFunctions& functions;
    const int graceMs;
    std::unique_ptr<servus::Servus> servus;

    // The browse's own state, used by the browsing thread only: its failures in a row, when the
    // running one began, when the next may begin, and when its grace ends.
    int browseFailures = 0;
    juce::uint32 browseBeganMs = 0, nextBrowseMs = 0, graceEndsMs = 0;
    bool graceRunning = false;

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
