#pragma once

#include "dns/BrowseRequest.h"
#include "dns/DnsSdFunctions.h"
#include "dns/IServiceDiscoveryDelegate.h"
#include "dns/IServiceRegistration.h"
#include "dns/Service.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace Dolby
{
namespace DNS
{

class ServiceSocketPool;

/** Browses DNS-SD for a service type on the pool and reports every resolved instance to the
    delegate. The interface index confines the browse (0: all interfaces); the grace is how long a
    browse started again has to announce again what it announced before. */
class ServiceDiscovery
{
public:
    explicit ServiceDiscovery (ServiceSocketPool& pool, std::uint32_t interfaceIndex = 0,
                               const DnsSdFunctions& functions = DnsSdFunctions::System(),
                               std::chrono::milliseconds reannounceGrace = BrowseRequest::reannounceGrace);
    ~ServiceDiscovery();

    void SetDelegate (IServiceDiscoveryDelegate* delegate);

    /** The browse handle; a browse that fails, or cannot start, is started again later. While the
        pool's loop does not run, or from a callback inside it. */
    std::unique_ptr<BrowseRequest> Discover (Service::Type type, Service::Protocol protocol);

private:
    ServiceSocketPool& pool;
    std::uint32_t interfaceIndex;
    const DnsSdFunctions& functions;
    std::chrono::milliseconds reannounceGrace;
    IServiceDiscoveryDelegate* delegate = nullptr;
};

} // namespace DNS
} // namespace Dolby
