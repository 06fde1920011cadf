#pragma once

#include "comms/Address.h"
#include "comms/EndpointProbe.h"
#include "dns/BrowseRequest.h"
#include "dns/DnsSdFunctions.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace Dolby
{
namespace Comms
{

/** Finds renderer servers by DNS-SD: every resolved instance whose endpoint accepts a TCP connection
    is reported discovered once per endpoint. A listed endpoint is reported gone when it no longer
    answers, checked on every resolve of an instance there and on every failed one (a failed
    resolve alone proves nothing, and the instance is resolved again with growing pauses; a failed
    browse counts as a failed resolve of every instance, and is started again likewise), or when
    the last instance found there is withdrawn from DNS-SD or resolves to another endpoint. An
    instance that the browse, once started again, has not announced within the grace is checked,
    and again after each failed resolve: when its endpoint does not answer or its host name is not
    found, the endpoint is gone and the instance is resolved no more. Endpoints are probed off the
    loop's thread (on it when no thread can be started); reports come on the thread of Run. The
    interface index confines the browse (0: all interfaces); the probe, the grace and the start of
    the probes' threads are there for tests. */
class ServerDiscovery
{
public:
    class Impl;

    explicit ServerDiscovery (std::uint32_t interfaceIndex = 0,
                              const DNS::DnsSdFunctions& functions = DNS::DnsSdFunctions::System(),
                              EndpointProber::Probe probe = ConnectProbe,
                              std::chrono::milliseconds reannounceGrace = DNS::BrowseRequest::reannounceGrace,
                              EndpointProber::ThreadStart startProbeThread = EndpointProber::NewThread);

    /** Releases discovery unless that was done (see Release). */
    virtual ~ServerDiscovery();

    ServerDiscovery (const ServerDiscovery&) = delete;
    ServerDiscovery& operator= (const ServerDiscovery&) = delete;

    /** Runs the discovery loop on the calling thread until Stop or Release. */
    void Run();

    /** Run's work, for a thread of the caller's that may outlive this object: the work holds what
        the loop uses, and once Release has let go of that, releases it itself when the loop ends. */
    std::function<void()> Loop();

    /** Ends a running loop and waits for it, at most 500 ms, also while a report is being
        delivered; any thread. */
    void Stop();

    bool IsRunning() const;

    /** Runs the loop on a new thread for the given time, then stops it. */
    void RunTimeBounded (unsigned int milliseconds);

    /** Ends discovery for good, from any thread but the loop's, without waiting for the loop: no
        report starts any more, the loop is asked to end, and this object lets go of what the loop
        uses. A thread still running the loop (held, say, inside a dns_sd call that the daemon does
        not answer) then logs nothing more, and releases the DNS-SD requests and the probes once its
        loop ends; without one they are released here. A report under way is waited for, at most
        the limit when one is given: false when it outlasts the limit, and nothing has changed.
        Afterwards Run returns at once and IsRunning is false. */
    bool Release (std::chrono::milliseconds limit);
    void Release();

    virtual void ReceiveDiscoveredAddress (const Address& address) = 0;
    virtual void ReceiveDisappearedAddress (const Address& address) = 0;

private:
    bool Release (const std::chrono::milliseconds* limit);
    std::shared_ptr<Impl> Held() const;

    mutable std::mutex mutex;
    // Shared with the thread that runs the loop; none once released.
    std::shared_ptr<Impl> impl;
};

} // namespace Comms
} // namespace Dolby
