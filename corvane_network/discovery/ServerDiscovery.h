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
#include <string>
#include <vector>

namespace corvane::network::NetworkDiscovery
{
/** Finds servers by browsing their zeroconf service type on a thread of its own
    ("ServerDiscovery"), keeps the list of instances seen, resolves their host names to IPv4
    addresses and reports added, renewed (a later "crDate") and removed servers on the message
    thread. A registration under a known name that carries another node id is another server: the
    old one is reported removed, the new one added.

    A browse that the zeroconf daemon ends (it went away or restarted) or that cannot begin (none
    runs yet) is begun again after a pause, 1 s doubling up to 30 s; the pauses start from the
    first again once a browse has lasted the longest. What the browse begun again reports counts
    as above, so a server it finds with the "crDate" known already is not reported again. A server
    the browse reports withdrawn, or a server known before that the browse begun again has not
    reported within the grace, is held while a link to it is up (isLinkUp): it is reported removed
    at once when none is, or when its link ends (linkEnded). A daemon that restarts withdraws
    what it knew, and a working link must not end for that; a service that really quits ends its
    links itself. The same registration reported again stands again, with nothing reported.

    The browsing thread sleeps until the daemon has news for the browse, a resolve is asked for
    or stop comes; by itself it wakes only to try again a resolve not answered yet (every 100 ms,
    a few times) and when the grace ends. It owns everything it uses (the zeroconf object, the
    list, the queues): a call into a stalled daemon may block it for long, and stop() then leaves
    it behind, to end by itself when the call returns, touching nothing of this object nor of the
    program's after that: no log line, no text conversion, no JUCE object that counts itself in a
    static (a quit may be destroying the statics meanwhile). It checks whether it was cut off
    right after each call that may wait on the daemon. The discovery's lock is held for its own
    state only: no callback is called under it. */
class ServerDiscovery : private juce::AsyncUpdater
{
public:
    /** One server instance seen and not yet removed. */
    struct ServiceDetails
    {
        juce::String host;    ///< host name as resolved, without its trailing dot
        juce::String address; ///< the host's first IPv4 address when it was seen; empty: none found
        std::uint16_t port = 0;
        juce::int64 nodeId = 0;
        NodeType nodeType = NodeType::UnknownNode;
        juce::String instanceName;
        juce::Time creationDate;
        bool reported = false;        ///< reported as added (its address resolved once)
        bool withdrawn = false;       ///< its removal waits to be reported; a new registration is another entry
        bool askedAgain = false;      ///< resolveAgain asked the daemon where it is; no answer yet
        bool awaited = false;         ///< known before the browse ended; the browse begun again has not reported it
        bool unannounced = false;     ///< not reported again within the grace: held only while its link is up
        bool removedByBrowse = false; ///< the browse reported it withdrawn: held only while its link is up
    };

    /** The pause before a browse is begun again after a number of failures in a row (at least
        one): 1 s, doubling up to 30 s. */
    static int retryPauseMs (int failures);
    static constexpr int firstRetryPauseMs = ConnectRetry::firstDelayMs;
    static constexpr int longestRetryPauseMs = ConnectRetry::maxDelayMs;

    /** How long a browse begun again has to report again the servers known before: a daemon that
        restarts asks the network afresh, and what stands answers within seconds. */
    static constexpr int reannounceGraceMs = longestRetryPauseMs;

    /** How long stop() waits for the browsing thread before leaving it behind: long enough for a
        thread between two calls into the daemon, short enough for a quit. */
    static constexpr int stopWaitMs = 500;

    /** Reports a server: its first IPv4 address with its port, node id, type and instance name. */
    using ServerFunction = std::function<void (const SocketAddress&, juce::int64, NodeType, const juce::String&)>;

    /** Browses the service type on the given interface index (0: every interface), through the
        given dns_sd calls (tests answer them in-process; the table must outlive every browsing
        thread, as a static one does); the grace is shortened by tests only. */
    explicit ServerDiscovery (const juce::String& serviceType, int interfaceIndex = 0,
                              const servus::dnssd::DnsSdFunctions& functions = servus::dnssd::DnsSdFunctions::System(),
                              int graceMs = reannounceGraceMs);

    /** Stops browsing (see stop). */
    ~ServerDiscovery() override;

    /** Creates the zeroconf object and starts browsing on a new thread; set the callbacks first.
        Message thread. */
    void start();

    /** Stops browsing and forgets what was seen: nothing is reported after it, and a later start
        reports every server it finds again. Returns within stopWaitMs whatever the zeroconf
        daemon does: a browsing thread still inside a call into the daemon then is left to end by
        itself (the log says so). Message thread. */
    void stop();

    /** Asks the zeroconf daemon again, on the browsing thread, where the server with that id is
        now: a registration that moved to another host or port is reported as renewed. The daemon
        may fold a withdrawal and a new registration under the same name into the entry it had,
        and a browse then reports neither: only resolving the instance again finds a service that
        restarted. The answer counts as a renewal when it names another host, port or node id,
        whatever its date: a clock stepped back between two starts must not hide a restart.
        Nothing happens for an id not seen. Message thread. */
    void resolveAgain (juce::int64 nodeId);

    /** Whether an instance that carries the node id is held (seen and not withdrawn). Message
        thread. */
    bool holds (juce::int64 nodeId) const;

    /** A link to the node has ended: a server of that id held only for its link (see the class
        comment) is reported removed unless a link to it is up again (the message thread asks
        isLinkUp). Takes no lock, so it may be called under any other, on any thread. */
    void linkEnded (juce::int64 nodeId);

    /** Whether a browsing thread runs for this object (one left behind by stop does not count).
        Message thread. */
    bool isRunning() const;

    /** A copy of the list of instances seen. Message thread. */
    std::vector<ServiceDetails> getServices() const;

    ServerFunction serverAddedCallback;                      ///< a new server (message thread)
    ServerFunction serverUpdatedCallback;                    ///< a server registered again later (message thread)
    std::function<void (juce::int64)> serverRemovedCallback; ///< a server withdrew (message thread)

    /** Whether a link to the node is up (message thread, no lock of the discovery held); unset:
        none is. */
    std::function<bool (juce::int64)> isLinkUp;

    /** Resolves a host name to IPv4 address texts (getAddressInfo; replaceable in tests). Called
        on the browsing thread, for each registration it hears of: a ".local" name is asked of the
        zeroconf daemon, which may hold the call past a stop. It therefore uses standard types
        only, and touches nothing of the program's that a quit may have destroyed. Set before
        start. */
    using AddressLookup = std::function<std::vector<std::string> (const std::string& host, int port)>;
    AddressLookup resolveAddresses;

private:
    class Browser;

    /** A report collected under the lock and made after it. */
    struct Report;

    void handleAsyncUpdate() override;
    void dropUnlinked (Browser& current);
    void collectQueue (Browser& current, std::deque<juce::String>& queue, bool updates, std::vector<Report>& reports);
    void collectRemovals (Browser& current, std::vector<Report>& reports);

    const juce::String serviceType;
    const int interfaceIndex;
    const servus::dnssd::DnsSdFunctions& functions;
    const int graceMs;

    /** The running browse's state, shared with its thread; null while stopped. */
    std::shared_ptr<Browser> browser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ServerDiscovery)
};
} // namespace corvane::network::NetworkDiscovery
