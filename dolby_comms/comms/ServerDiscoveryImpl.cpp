#include "comms/ServerDiscoveryImpl.h"

#include "connection/Socket.h"

#include <algorithm>
#include <sys/socket.h>

namespace Dolby
{
namespace Comms
{

ServerDiscovery::Impl::Impl (ServerDiscovery& discoveryOwner, std::uint32_t interfaceIndex,
                             const DNS::DnsSdFunctions& functions)
    : owner (discoveryOwner)
    , discovery (pool, interfaceIndex, functions)
{
    discovery.SetDelegate (this);
    browse = discovery.Discover (DNS::Service::SERVER, DNS::Service::TCP);
}

ServerDiscovery::Impl::~Impl()
{
    known.clear();
    browse.reset();
}

ServerDiscovery::Impl::Probe ServerDiscovery::Impl::ProbeOf (const Address& address)
{
    try
    {
        Comms_Connection::Socket probe (AF_INET, SOCK_STREAM, 0);
        probe.Connect (Comms_Connection::Address{address.host, address.port}, 500);
        return Probe::answers;
    }
    catch (const Comms_Connection::Socket::GetAddrInfoError&)
    {
        return Probe::unknown;
    }
    catch (const std::exception&)
    {
        return Probe::silent;
    }
}

bool ServerDiscovery::Impl::IsReachable (const Address& address)
{
    return ProbeOf (address) == Probe::answers;
}

Address ServerDiscovery::Impl::AddressOf (const DNS::Service& service)
{
    return Address{service.GetHost(), service.GetPort()};
}

std::string ServerDiscovery::Impl::InstanceOf (const DNS::Service& service)
{
    return service.GetName() + "." + service.GetType() + "." + service.GetDomain();
}

std::vector<ServerDiscovery::Impl::Endpoint>::iterator ServerDiscovery::Impl::Find (const Address& address)
{
    return std::find_if (known.begin(), known.end(),
                         [&address] (const Endpoint& endpoint) { return endpoint.address == address; });
}

void ServerDiscovery::Impl::Remove (std::vector<Endpoint>::iterator endpoint)
{
    const Address address = endpoint->address;
    known.erase (endpoint);
    owner.ReceiveDisappearedAddress (address);
}

void ServerDiscovery::Impl::Discovered (DNS::Service service)
{
    const Address address = AddressOf (service);
    const bool reachable = IsReachable (address);
    const auto found = Find (address);
    const bool listed = found != known.end();

    // A listed endpoint that is still reachable is reported no more: reporting it gone and found
    // again would let the owner act on a list without it, such as forget it as the chosen one.
    if (reachable && !listed)
    {
        known.push_back (Endpoint{address, {InstanceOf (service)}});
        owner.ReceiveDiscoveredAddress (address);
    }
    else if (reachable)
    {
        found->instances.insert (InstanceOf (service));
    }
    else if (listed)
    {
        // What no longer answers is gone, whichever instances stood there.
        Remove (found);
    }
}

void ServerDiscovery::Impl::Vanished (DNS::Service service)
{
    const auto found = Find (AddressOf (service));

    if (found == known.end())
        return;

    // Another instance at the same endpoint still stands there.
    found->instances.erase (InstanceOf (service));
    if (found->instances.empty())
        Remove (found);
}

void ServerDiscovery::Impl::Unresolved (DNS::Service service)
{
    // A failed resolve is no proof: the endpoint the instance last resolved to decides.
    const Address address = AddressOf (service);
    const auto found = Find (address);

    // A host name that cannot be looked up proves nothing either: the daemon that answers for it
    // may be the one that restarted. The next resolve checks again.
    if (found != known.end() && ProbeOf (address) == Probe::silent)
        Remove (found);
}

} // namespace Comms
} // namespace Dolby
