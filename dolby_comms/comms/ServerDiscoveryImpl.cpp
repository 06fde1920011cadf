#include "comms/ServerDiscoveryImpl.h"

#include <algorithm>

namespace Dolby
{
namespace Comms
{

using namespace Comms_Logging;

ServerDiscovery::Impl::Impl (ServerDiscovery& discoveryOwner, std::uint32_t interfaceIndex,
                             const DNS::DnsSdFunctions& functions, EndpointProber::Probe probe,
                             std::chrono::milliseconds reannounceGrace, EndpointProber::ThreadStart startProbeThread)
    : owner (discoveryOwner)
    , discovery (pool, interfaceIndex, functions, reannounceGrace)
    , prober (pool, std::move (probe), std::move (startProbeThread))
{
    discovery.SetDelegate (this);
    browse = discovery.Discover (DNS::Service::SERVER, DNS::Service::TCP);
}

ServerDiscovery::Impl::~Impl()
{
    Close();
}

void ServerDiscovery::Impl::Close()
{
    known.clear();
    browse.reset();
    prober.Finish();
}

bool ServerDiscovery::Impl::EndReports (const std::chrono::milliseconds* limit)
{
    std::unique_lock<std::mutex> lock (reportMutex);
    const auto noReport = [this] { return !reporting; };
    if (limit == nullptr)
        reportEnded.wait (lock, noReport);
    else if (!reportEnded.wait_for (lock, *limit, noReport))
        return false;
    *released = true;
    return true;
}

template <typename Report> void ServerDiscovery::Impl::ToOwner (Report&& report)
{
    {
        std::lock_guard<std::mutex> lock (reportMutex);
        if (*released)
            return;
        reporting = true;
    }
    // Ends the report however the owner leaves it.
    struct Ended
    {
        Impl& impl;
        ~Ended()
        {
            {
                std::lock_guard<std::mutex> lock (impl.reportMutex);
                impl.reporting = false;
            }
            impl.reportEnded.notify_all();
        }
    } ended{*this};
    report();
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
    ToOwner ([this, &address] { owner.ReceiveDisappearedAddress (address); });
}

void ServerDiscovery::Impl::Then (const Address& address, Step::Probe probe, std::function<void (Reach)> apply)
{
    auto& queue = steps[{address.host, address.port}];
    queue.push_back (Step{probe, std::move (apply)});
    if (queue.size() == 1)
        Next (address);
}

void ServerDiscovery::Impl::Next (const Address& address)
{
    const std::pair<std::string, int> key{address.host, address.port};
    for (;;)
    {
        const auto found = steps.find (key);
        if (found == steps.end())
            return;
        if (found->second.empty())
        {
            steps.erase (found);
            return;
        }
        const auto probe = found->second.front().probe;
        if (probe == Step::always || (probe == Step::whenListed && Find (address) != known.end()))
        {
            // Once the owner has let go, no probe starts: its result would reach nobody, and its
            // socket would reach process-wide state (the logging registry) after the stop.
            {
                std::lock_guard<std::mutex> lock (reportMutex);
                if (*released)
                    return;
            }
            // The step stays first while its probe runs: later reports of the endpoint wait behind it.
            prober.Start (address,
                          [this, address, key] (Reach reach)
                          {
                              auto& queue = steps[key];
                              const auto step = std::move (queue.front());
                              queue.pop_front();
                              step.apply (reach);
                              Next (address);
                          });
            return;
        }
        const auto step = std::move (found->second.front());
        found->second.pop_front();
        step.apply (Reach::unknown);
    }
}

void ServerDiscovery::Impl::Discovered (DNS::Service service)
{
    const Address address = AddressOf (service);
    Then (address, Step::always,
          [this, address, instance = InstanceOf (service)] (Reach reach)
          {
              const bool reachable = reach == Reach::answers;
              const auto found = Find (address);
              const bool listed = found != known.end();

              // A listed endpoint that is still reachable is reported no more: reporting it gone
              // and found again would let the owner act on a list without it, such as forget it as
              // the chosen one.
              if (reachable && !listed)
              {
                  known.push_back (Endpoint{address, {instance}});
                  ToOwner ([this, &address] { owner.ReceiveDiscoveredAddress (address); });
              }
              else if (reachable)
              {
                  found->instances.insert (instance);
              }
              else if (listed)
              {
                  // What no longer answers is gone, whichever instances stood there.
                  Remove (found);
              }
          });
}

void ServerDiscovery::Impl::Vanished (DNS::Service service)
{
    const Address address = AddressOf (service);
    Then (address, Step::never,
          [this, address, instance = InstanceOf (service)] (Reach)
          {
              const auto found = Find (address);
              if (found == known.end())
                  return;

              // Another instance at the same endpoint still stands there.
              found->instances.erase (instance);
              if (found->instances.empty())
                  Remove (found);
          });
}

void ServerDiscovery::Impl::Unresolved (DNS::Service service)
{
    // A failed resolve is no proof: the endpoint the instance last resolved to decides. A host name
    // that cannot be looked up proves nothing either: the daemon that answers for it may be the one
    // that restarted. The next resolve checks again.
    const Address address = AddressOf (service);
    Then (address, Step::whenListed,
          [this, address] (Reach reach)
          {
              const auto found = Find (address);
              if (found != known.end() && reach == Reach::silent)
                  Remove (found);
          });
}

void ServerDiscovery::Impl::Unannounced (DNS::Service service)
{
    // The browse runs again and has had its time to announce the instance: the endpoint decides,
    // and a host name that is not found any more now counts as gone too, since the daemon that
    // would answer for it is back.
    const Address address = AddressOf (service);
    Then (address, Step::always,
          [this, address, service] (Reach reach)
          {
              if (reach == Reach::answers)
                  return;
              DOLBY_COMMS_LOG (logger, WARN) << "renderer " << InstanceOf (service) << " at " << address.host << ":"
                                             << address.port << " is no longer announced and "
                                             << (reach == Reach::silent ? "does not answer" : "its host is not found")
                                             << ": forgotten" << Logger::endl;
              if (browse != nullptr)
                  browse->Forget (service);
              const auto found = Find (address);
              if (found != known.end())
                  Remove (found);
          });
}

} // namespace Comms
} // namespace Dolby
