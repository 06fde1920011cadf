#pragma once

#include "comms/Address.h"
#include "comms/ServerDiscovery.h"
#include "dns/IServiceDiscoveryDelegate.h"
#include "dns/IServiceRegistration.h"
#include "dns/ServiceDiscovery.h"
#include "dns/ServiceSocketPool.h"

#include <memory>
#include <vector>

namespace Dolby
{
namespace Comms
{

/** Browses for renderer servers from construction, probes every resolved endpoint and keeps the
    list of reachable ones, reporting changes to the owner: an endpoint joins the list when it is
    resolved and answers, and leaves it when a resolve finds it unreachable or its service
    vanishes from DNS-SD. */
class ServerDiscovery::Impl : public DNS::IServiceDiscoveryDelegate
{
public:
    Impl (ServerDiscovery& owner, std::uint32_t interfaceIndex, const DNS::DnsSdFunctions& functions);
    ~Impl() override;

    void Discovered (DNS::Service service) override;
    void Vanished (DNS::Service service) override;

    DNS::ServiceSocketPool pool;

private:
    /** A TCP connection to the address within 500 ms. */
    static bool IsReachable (const Address& address);

    ServerDiscovery& owner;
    DNS::ServiceDiscovery discovery;
    std::unique_ptr<DNS::IServiceRegistration> browse;
    std::vector<Address> known;
};

} // namespace Comms
} // namespace Dolby
