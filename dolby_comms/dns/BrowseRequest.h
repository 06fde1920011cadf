#pragma once

#include "dns/DnsSdFunctions.h"
#include "dns/IServiceDiscoveryDelegate.h"
#include "dns/IServiceRegistration.h"
#include "dns/ServiceSocket.h"
#include "logging/Logger.h"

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
    each answer goes to the delegate. An instance whose announcements are all withdrawn, or whose
    resolve fails, is reported vanished with the endpoint it last resolved to; so is an endpoint
    that a new resolve of the instance replaces. Destroying it ends the browse and the resolves. No
    exception leaves a dns_sd callback: a reply that cannot be handled is logged and ignored. */
class BrowseRequest : public IServiceRegistration
{
public:
    BrowseRequest (ServiceSocketPool& pool, const DnsSdFunctions& functions, IServiceDiscoveryDelegate*& delegate);
    ~BrowseRequest() override;

    /** Starts the browse; false (logged) when dns_sd refuses it. */
    bool Start (const std::string& registrationType, uint32_t interfaceIndex);

private:
    /** What the browse knows of one instance: how many announcements (one per interface and
        protocol) stand, and the endpoint its last resolve answered. */
    struct Instance
    {
        int announcements = 0;
        std::optional<Service> resolved;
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
    void Finish (DNSServiceRef ref, const std::string& fullName);

    /** The key of the resolve request behind the ref; "" when none. Called with the mutex held. */
    std::string KeyOf (DNSServiceRef ref) const;
    void ReportVanished (const std::optional<Service>& service);

    ServiceSocketPool& pool;
    const DnsSdFunctions& functions;
    IServiceDiscoveryDelegate*& delegate;
    Comms_Logging::Logger logger{"comms_mdns"};
    std::unique_ptr<ServiceSocket> browse;
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<ServiceSocket>> resolves;
    std::map<std::string, Instance> instances;
};

} // namespace DNS
} // namespace Dolby
