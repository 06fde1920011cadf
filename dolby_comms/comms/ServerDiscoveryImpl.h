#pragma once

#include "comms/Address.h"
#include "comms/ServerDiscovery.h"
#include "dns/IServiceDiscoveryDelegate.h"
#include "dns/IServiceRegistration.h"
#include "dns/ServiceDiscovery.h"
#include "dns/ServiceSocketPool.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Dolby
{
namespace Comms
{

/** Browses for renderer servers from construction, probes every resolved endpoint and keeps the
    list of reachable ones, reporting changes to the owner: an endpoint joins the list when it is
    resolved and answers. It leaves the list when a resolve finds it unreachable, when a failed
    resolve of an instance that stood there has it re-checked and it no longer answers, or when the
    last instance that stood there vanishes from DNS-SD: several instances may share an endpoint,
    so each listed one counts the instances found there. */
class ServerDiscovery::Impl : public DNS::IServiceDiscoveryDelegate
{
public:
    Impl (ServerDiscovery& owner, std::uint32_t interfaceIndex, const DNS::DnsSdFunctions& functions);
    ~Impl() override;

    void Discovered (DNS::Service service) override;
    void Vanished (DNS::Service service) override;
    void Unresolved (DNS::Service service) override;

    DNS::ServiceSocketPool pool;

private:
    /** A listed endpoint and the instances found there (name, type and domain). */
    struct Endpoint
    {
        Address address;
        std::set<std::string> instances;
    };

    /** How a TCP connection to the address within 500 ms went: made, not made, or not tried
        because the host name could not be looked up. */
    enum class Probe
    {
        answers,
        silent,
        unknown
    };
    static Probe ProbeOf (const Address& address);
    static bool IsReachable (const Address& address);

    static Address AddressOf (const DNS::Service& service);
    static std::string InstanceOf (const DNS::Service& service);
    std::vector<Endpoint>::iterator Find (const Address& address);

    /** Takes the listed endpoint off the list and reports it gone. */
    void Remove (std::vector<Endpoint>::iterator endpoint);

    ServerDiscovery& owner;
    DNS::ServiceDiscovery discovery;
    std::unique_ptr<DNS::IServiceRegistration> browse;
    // In the order first reported.
    std::vector<Endpoint> known;
};

} // namespace Comms
} // namespace Dolby
