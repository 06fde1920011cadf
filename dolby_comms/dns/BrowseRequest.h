#pragma once

#include "dns/DnsSdFunctions.h"
#include "dns/IServiceDiscoveryDelegate.h"
#include "dns/IServiceRegistration.h"
#include "dns/ServiceSocket.h"
#include "logging/Logger.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Dolby
{
namespace DNS
{

class ServiceSocketPool;

/** One browse for a registration type: every instance it announces is resolved once at a time, and
    each answer goes to the delegate. An instance whose announcements are all withdrawn is reported
    vanished with the endpoint it last resolved to; so is an endpoint that a new resolve of the
    instance replaces. A resolve that fails proves nothing: the delegate hears of it with the
    endpoint the instance last resolved to, and the instance, while announced, is resolved again
    (on the interface of an announcement that still stands) after a pause that grows with each
    failure, until a resolve answers or the instance is withdrawn. A browse that fails, or cannot
    start, is started again after the same growing pauses, which start from the first again only
    once a browse has lasted: each instance it knew counts as one whose resolve failed, and what
    the browse that runs again announces counts afresh. An instance that the browse started again
    has not announced within the grace can be withdrawn by nothing: the delegate is asked to check
    it, and again after each failed resolve, until it calls Forget or the instance is announced.
    Destroying it ends the browse, the resolves and the pauses. On a thread that its owner let go
    while a browse or resolve call waited, the request that call granted is ended at once. No
    exception leaves a dns_sd callback: a reply that cannot be handled is logged and ignored. */
class BrowseRequest : public IServiceRegistration
{
public:
    /** A browse started again after failures counts as running once it has lasted `lasting`; tests
        shorten it. */
    BrowseRequest (ServiceSocketPool& pool, const DnsSdFunctions& functions, IServiceDiscoveryDelegate*& delegate,
                   std::chrono::milliseconds reannounceGrace, std::chrono::milliseconds lasting = longestRetryPause);
    ~BrowseRequest() override;

    /** Starts the browse on the pool's loop, which makes every call into dns_sd, so the thread
        that asks never waits on the zeroconf daemon. When dns_sd refuses it (logged), it is started
        again after a pause. Any thread. */
    void Start (const std::string& registrationType, uint32_t interfaceIndex);

    /** The pause before an instance is resolved again after its first failed resolve; it doubles
        with each further failure, up to the longest. */
    static constexpr std::chrono::milliseconds firstRetryPause{1000};
    static constexpr std::chrono::milliseconds longestRetryPause{30000};

    /** How long a browse started again has to announce again what the failed one announced; the
        daemon asks the network afresh when it restarts, and what stands answers within seconds. A
        browse that has lasted the longest pause counts as running, and its pauses start again
        from the first. */
    static constexpr std::chrono::milliseconds reannounceGrace = longestRetryPause;

    /** The pause after that many failed resolves in a row (at least one). */
    static std::chrono::milliseconds RetryPause (int failures);

    /** Ends the resolves of the instances that were reported Unannounced as the service, unless
        announced again meanwhile; nothing more is reported of them. On the pool's thread. */
    void Forget (const Service& service);

private:
    /** Whether the browse that runs now has announced an instance: yes; not yet, since the browse
        that announced it failed; or not within the grace. */
    enum class Standing
    {
        announced,
        awaited,
        unannounced
    };

    /** What the browse knows of one instance: the interfaces of its announcements that stand (one
        per interface and protocol, in the order they came), whether the browse announced it, the
        endpoint its last resolve answered, what it is resolved by, and its failed resolves since
        the last answer. */
    struct Instance
    {
        std::vector<uint32_t> announcements;
        Standing standing = Standing::announced;
        std::optional<Service> resolved;
        std::string name;
        std::string type;
        std::string domain;
        int failures = 0;
        /** The resolve put off after the last failure; 0 while none waits. */
        std::uint64_t retry = 0;
    };

    static void DNSSD_API BrowseReply (DNSServiceRef ref, DNSServiceFlags flags, uint32_t interfaceIndex,
                                       DNSServiceErrorType error, const char* name, const char* type,
                                       const char* domain, void* context);
    static void DNSSD_API ResolveReply (DNSServiceRef ref, DNSServiceFlags flags, uint32_t interfaceIndex,
                                        DNSServiceErrorType error, const char* fullName, const char* host,
                                        uint16_t port, uint16_t textLength, const unsigned char* textRecord,
                                        void* context);

    void Browsed (DNSServiceFlags flags, uint32_t interfaceIndex, DNSServiceErrorType error, const char* name,
                  const char* type, const char* domain);
    void Resolved (DNSServiceRef ref, DNSServiceErrorType error, const char* fullName, const char* host, uint16_t port,
                   uint16_t textLength, const unsigned char* textRecord);
    void Withdrawn (const std::string& key, uint32_t interfaceIndex);
    void ResolveFailed (DNSServiceRef ref, DNSServiceErrorType error);
    void BrowseFailed (DNSServiceErrorType error);

    /** Starts the browse; one that cannot start is put off like a failed one. */
    bool StartBrowse (bool deferred);

    /** After a call that granted the request and may have waited on the daemon: when the thread
        has been let go meanwhile (ThreadQuiet), ends the request at once, builds nothing for it and
        answers true. */
    bool EndedOnceLetGo (DNSServiceRef ref);

    /** Puts the next start of the browse off by its pause, which it answers. */
    std::chrono::milliseconds PutOffBrowse();

    /** The grace of the browse that runs now is over: what it has not announced is checked, and
        what was never resolved is forgotten. */
    void GraceOver();

    /** Drops the instance and its pending resolve. Called with the mutex held. */
    void Erase (std::map<std::string, Instance>::iterator instance);

    /** Starts a resolve of the announced instance unless one is pending; a resolve that cannot
        start is put off like a failed one. */
    void Resolve (const std::string& key);

    /** Puts the next resolve of the instance off by its pause, which it answers. Called with the
        mutex held. */
    std::chrono::milliseconds PutOffResolve (const std::string& key, Instance& instance);

    /** The resolve put off as `retry`, unless the instance was withdrawn or resolved meanwhile. */
    void ResolveAgain (const std::string& key, std::uint64_t retry);
    void Finish (DNSServiceRef ref, const std::string& fullName);

    /** The key of the resolve request behind the ref; "" when none. Called with the mutex held. */
    std::string KeyOf (DNSServiceRef ref) const;
    void ReportVanished (const std::optional<Service>& service);

    ServiceSocketPool& pool;
    const DnsSdFunctions& functions;
    IServiceDiscoveryDelegate*& delegate;
    Comms_Logging::Logger logger{"comms_mdns"};
    const std::chrono::milliseconds grace;
    const std::chrono::milliseconds lasting;
    std::string registrationType;
    uint32_t interfaceIndex = 0;
    std::unique_ptr<ServiceSocket> browse;
    /** The browse's failures in a row (failed replies and refused starts) since one last lasted. */
    int browseFailures = 0;
    /** Counts the browses started; what is put off for one is void once another started. */
    std::uint64_t browseRun = 0;
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<ServiceSocket>> resolves;
    std::map<std::string, Instance> instances;
    std::uint64_t lastRetry = 0;
};

} // namespace DNS
} // namespace Dolby
