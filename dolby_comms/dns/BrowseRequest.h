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
    after a pause that grows with each failure, until a resolve answers or the instance is
    withdrawn. A browse that fails, or cannot start, is started again after the same growing
    pauses until it runs: each instance it knew counts as one whose resolve failed, and what the
    browse that runs again announces counts afresh. Destroying it ends the browse, the resolves and
    the pauses. No exception leaves a dns_sd callback: a reply that cannot be handled is logged and
    ignored. */
class BrowseRequest : public IServiceRegistration
{
public:
    BrowseRequest (ServiceSocketPool& pool, const DnsSdFunctions& functions, IServiceDiscoveryDelegate*& delegate);
    ~BrowseRequest() override;

    /** Starts the browse; false (logged) when dns_sd refuses it, and it is started again after a
        pause. While the pool's loop does not run, or from a callback inside it. */
    bool Start (const std::string& registrationType, uint32_t interfaceIndex);

    /** The pause before an instance is resolved again after its first failed resolve; it doubles
        with each further failure, up to the longest. */
    static constexpr std::chrono::milliseconds firstRetryPause{1000};
    static constexpr std::chrono::milliseconds longestRetryPause{30000};

    /** The pause after that many failed resolves in a row (at least one). */
    static std::chrono::milliseconds RetryPause (int failures);

private:
    /** What the browse knows of one instance: how many announcements (one per interface and
        protocol) stand, the endpoint its last resolve answered, what the latest announcement
        named to resolve it by, and its failed resolves since the last answer. */
    struct Instance
    {
        int announcements = 0;
        std::optional<Service> resolved;
        uint32_t interfaceIndex = 0;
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
    void Withdrawn (const std::string& key);
    void ResolveFailed (DNSServiceRef ref, DNSServiceErrorType error);
    void BrowseFailed (DNSServiceErrorType error);

    /** Starts the browse; one that cannot start is put off like a failed one. */
    bool StartBrowse (bool deferred);

    /** Puts the next start of the browse off by its pause, which it answers. */
    std::chrono::milliseconds PutOffBrowse();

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
    std::string registrationType;
    uint32_t interfaceIndex = 0;
    std::unique_ptr<ServiceSocket> browse;
    /** The browse's failures in a row (failed replies and refused starts) since it last ran. */
    int browseFailures = 0;
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<ServiceSocket>> resolves;
    std::map<std::string, Instance> instances;
    std::uint64_t lastRetry = 0;
};

} // namespace DNS
} // namespace Dolby
