#pragma once

#include "comms/Address.h"
#include "dns/ServiceSocketPool.h"

#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace Dolby
{
namespace Comms
{

/** How a TCP connection to an endpoint went: made, not made, or not tried because its host name
    could not be looked up. */
enum class Reach
{
    answers,
    silent,
    unknown
};

/** Tries a TCP connection to the address within 500 ms and closes it at once. The host-name lookup
    before it may take longer: a name that no responder answers for can hold it for seconds. */
Reach ConnectProbe (const Address& address);

/** Probes endpoints on threads of their own, so that a slow probe holds up no report of the loop
    that asked for it, and hands each result back to that loop's thread; an endpoint whose thread
    cannot be started (the process is at its thread limit) is probed on the loop's thread, logged.
    Destroying it waits for the probes under way and drops the results not handed back yet. */
class EndpointProber
{
public:
    using Probe = std::function<Reach (const Address&)>;

    /** Starts a thread that runs the work; throws, as std::thread does, when none can be started. */
    using ThreadStart = std::function<std::thread (std::function<void()>)>;

    /** Starts a std::thread. */
    static std::thread NewThread (std::function<void()> work);

    EndpointProber (DNS::ServiceSocketPool& pool, Probe probe, ThreadStart startThread = NewThread);
    ~EndpointProber();

    EndpointProber (const EndpointProber&) = delete;
    EndpointProber& operator= (const EndpointProber&) = delete;

    /** Probes the address; `done` runs with the result on the pool's thread, as a callback. */
    void Start (const Address& address, std::function<void (Reach)> done);

    /** Waits for the probes under way and drops the results not handed back yet, as destruction
        does. While the pool's loop does not run. */
    void Finish();

private:
    struct Worker
    {
        std::thread thread;
        bool finished = false;
    };

    /** Joins the workers that have finished. */
    void Reap();

    /** The probe's result; unknown when it throws. */
    Reach Run (const Address& address) const;

    /** Hands the result to `done` on the pool's thread. */
    void Hand (Reach result, std::function<void (Reach)> done);

    DNS::ServiceSocketPool& pool;
    const Probe probe;
    const ThreadStart startThread;
    std::mutex mutex;
    std::list<Worker> workers;
};

} // namespace Comms
} // namespace Dolby
