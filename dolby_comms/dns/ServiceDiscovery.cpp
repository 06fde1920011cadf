#include "dns/ServiceDiscovery.h"

#include "dns/BrowseRequest.h"

namespace Dolby
{
namespace DNS
{

ServiceDiscovery::ServiceDiscovery (ServiceSocketPool& socketPool, std::uint32_t index, const DnsSdFunctions& dnsSd)
    : pool (socketPool)
    , interfaceIndex (index)
    , functions (dnsSd)
{
}

ServiceDiscovery::~ServiceDiscovery() = default;

void ServiceDiscovery::SetDelegate (IServiceDiscoveryDelegate* newDelegate)
{
    delegate = newDelegate;
}

std::unique_ptr<IServiceRegistration> ServiceDiscovery::Discover (Service::Type type, Service::Protocol protocol)
{
    auto request = std::make_unique<BrowseRequest> (pool, functions, delegate);
    request->Start (Service::RegistrationType (type, protocol), interfaceIndex);
    return request;
}

} // namespace DNS
} // namespace Dolby
