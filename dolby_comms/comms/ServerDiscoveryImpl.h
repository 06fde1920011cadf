#pragma once

#include "comms/Address.h"
#include "comms/EndpointProbe.h"
#include "comms/ServerDiscovery.h"
#include "dns/BrowseRequest.h"
#include "dns/IServiceDiscoveryDelegate.h"
#include "dns/ServiceDiscovery.h"
#include "dns/ServiceSocketPool.h"
#include "logging/Logger.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Dolby
{
namespace Comms
{

/** Browses for renderer servers from construction, probes every resolved endpoint and keeps the
    list of reachable ones, reporting changes to the owner: an endpoint joins the list when it is
    resolved and answers. It leaves the list when a resolve finds it unreachable, when a failed
    resolve of an instance that stood there has it re-checked and it no longer answers, when the
    last instance that stood there vanishes from DNS-SD, or when an instance there that the browse,
    started again, no longer announces is checked and the endpoint does not answer or its host name
    is not found: several instances may share an endpoint, so each listed one counts the instances
    found there. Probes run off the loop's thread while threads can be started; the reports of one
    endpoint are handled in the order they came, each once the probe it needs has answered. */
class ServerDiscovery::Impl : public DNS::IServiceDiscoveryDelegate
{
public:
    Impl (ServerDiscovery& owner, std::uint32_t interfaceIndex, const DNS::DnsSdFunctions& functions,
          EndpointProber::Probe probe, std::chrono::milliseconds reannounceGrace,
          EndpointProber::ThreadStart startProbeThread);
    ~Impl() override;

    void Discovered (DNS::Service service) override;
    void Vanished (DNS::Service service) override;
    void Unresolved (DNS::Service service) override;
    void Unannounced (DNS::Service service) override;

    /** Ends the browse, its resolves and the probes; a second call does nothing. While the loop
        does not run. */
    void Close();

    /** Ends the reports: none starts any more, and one under way is waited for, at most the limit
        when one is given; false, with nothing changed, when it outlasts the limit. Sets released. */
    bool EndReports (const std::chrono::milliseconds* limit);

    DNS::ServiceSocketPool pool;
    /** Set once the owner has let go: no report reaches it any more, and the loop's thread logs
        nothing more. */
    const std::shared_ptr<std::atomic<bool>> released = std::make_shared<std::atomic<bool>> (false);

private:
    /** A listed endpoint and the instances found there (name, type and domain). */
    struct Endpoint
    {
        Address address;
        std::set<std::string> instances;
    };

    /** What a report does to its endpoint once that endpoint's earlier reports are handled; with
        the probe's result when it asked for one. */
    struct Step
    {
        enum Probe
        {
            never,
            always,
            whenListed
        };
        Probe probe = never;
        std::function<void (Reach)> apply;
    };

    static Address AddressOf (const DNS::Service& service);
    static std::string InstanceOf (const DNS::Service& service);
    std::vector<Endpoint>::iterator Find (const Address& address);

    /** Hands the report to the owner unless it has let go. */
    template <typename Report> void ToOwner (Report&& report);

    /** Takes the listed endpoint off the list and reports it gone. */
    void Remove (std::vector<Endpoint>::iterator endpoint);

    /** Queues the step behind the endpoint's earlier ones. */
    void Then (const Address& address, Step::Probe probe, std::function<void (Reach)> apply);

    /** Handles the endpoint's queued steps up to the first that waits for a probe; once the owner
        has let go, starts no probe. */
    void Next (const Address& address);

    ServerDiscovery& owner;
    // Whether a report is with the owner, and its end.
    std::mutex reportMutex;
    std::condition_variable reportEnded;
    bool reporting = false;
    Comms_Logging::Logger logger{"comms_mdns"};
    DNS::ServiceDiscovery discovery;
    std::unique_ptr<DNS::BrowseRequest> browse;
    // In the order first reported.
    std::vector<Endpoint> known;
    std::map<std::pair<std::string, int>, std::deque<Step>> steps;
    // Last: destroyed first, it waits for the probes that would hand results to the members above.
    EndpointProber prober;
};

} // namespace Comms
} // namespace Dolby
