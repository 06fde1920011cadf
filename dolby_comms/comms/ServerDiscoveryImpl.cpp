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

bool ServerDiscovery::Impl::IsReachable (const Address& address)
{
    try
    {
        Comms_Connection::Socket probe (AF_INET, SOCK_STREAM, 0);
        probe.Connect (Comms_Connection::Address{address.host, address.port}, 500);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

void ServerDiscovery::Impl::Discovered (DNS::Service service)
{
    const Address address{service.GetHost(), service.GetPort()};
    const bool reachable = IsReachable (address);
    const auto found = std::find (known.begin(), known.end(), address);
    const bool listed = found != known.end();

    // A listed endpoint that is still reachable is reported no more: reporting it gone and found
    // again would let the owner act on a list without it, such as forget it as the chosen one.
    if (reachable && !listed)
    {
        known.push_back (address);
        owner.ReceiveDiscoveredAddress (address);
    }
    else if (!reachable && listed)
    {
        known.erase (found);
        owner.ReceiveDisappearedAddress (address);
    }
}

void ServerDiscovery::Impl::Vanished (DNS::Service service)
{
    const Address address{service.GetHost(), service.GetPort()};
    const auto found = std::find (known.begin(), known.end(), address);

    if (found == known.end())
        return;

    known.erase (found);
    owner.ReceiveDisappearedAddress (address);
}

} // namespace Comms
} // namespace Dolby
