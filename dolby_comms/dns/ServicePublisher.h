#pragma once

#include "dns/DnsSdFunctions.h"
#include "dns/IServiceRegistration.h"
#include "dns/Service.h"
#include "logging/Logger.h"

#include <cstdint>
#include <memory>

namespace Dolby
{
namespace DNS
{

class IServicePublisherDelegate;
class ServiceSocketPool;

/** Registers a service with DNS-SD on the pool; the delegate hears whether it was announced. The
    interface index confines the announcement (0: all interfaces). */
class ServicePublisher
{
public:
    enum Error
    {
        NAME_CONFLICT = 0,
        OTHER = 1
    };

    explicit ServicePublisher (ServiceSocketPool& pool, std::uint32_t interfaceIndex = 0,
                               const DnsSdFunctions& functions = DnsSdFunctions::System());

    void SetDelegate (IServicePublisherDelegate* delegate);

    /** The registration handle, which withdraws the service when destroyed; none when dns_sd refuses
        the registration. */
    std::unique_ptr<IServiceRegistration> Publish (Service::Type type, Service::Protocol protocol, short port,
                                                   const char* name);

private:
    static void DNSSD_API RegisterReply (DNSServiceRef ref, DNSServiceFlags flags, DNSServiceErrorType error,
                                         const char* name, const char* type, const char* domain, void* context);

    Comms_Logging::Logger logger{"comms_mdns"};
    ServiceSocketPool& pool;
    std::uint32_t interfaceIndex;
    const DnsSdFunctions& functions;
    IServicePublisherDelegate* delegate = nullptr;
};

} // namespace DNS
} // namespace Dolby
