/*
 * Keeps the pool, interface index, dns_sd functions and grace given at construction, and hands
 * them to a new BrowseRequest on each Discover call, which starts browsing the registration type
 * built from the type and protocol.
 */
#include "dns/ServiceDiscovery.h"

#include "dns/BrowseRequest.h"

namespace Dolby
{
namespace DNS
{

ServiceDiscovery::ServiceDiscovery (ServiceSocketPool& socketPool, std::uint32_t index, const DnsSdFunctions& dnsSd,
                                    std::chrono::milliseconds grace)
    : pool (socketPool)
    , interfaceIndex (index)
    , functions (dnsSd)
    , reannounceGrace (grace)
{
}

ServiceDiscovery::~ServiceDiscovery() = default;

void ServiceDiscovery::SetDelegate (IServiceDiscoveryDelegate* newDelegate)
{
    delegate = newDelegate;
}

std::unique_ptr<BrowseRequest> ServiceDiscovery::Discover (Service::Type type, Service::Protocol protocol)
{
    auto request = std::make_unique<BrowseRequest> (pool, functions, delegate, reannounceGrace);
    // Example: a CLIENT over TCP browses "_dlb-comms-cli._tcp", the type, a dot and the protocol.
    request->Start (Service::RegistrationType (type, protocol), interfaceIndex);
    return request;
}

} // namespace DNS
} // namespace Dolby
