/*
 * ConnectProbe maps the outcome of one socket connect to Reach. EndpointProber runs each probe on
 * a worker thread obtained from startThread and keeps the workers in a list under the mutex. It
 * posts each result to the pool keyed by `this`, joins finished workers at the next Start, and in
 * Finish joins the rest and cancels the results still posted.
 */
#include "comms/EndpointProbe.h"

#include "connection/Socket.h"
#include "logging/Logger.h"
#include "logging/ThreadQuiet.h"

#include <sys/socket.h>
#include <utility>

namespace Dolby
{
namespace Comms
{

using namespace Comms_Logging;

Reach ConnectProbe (const Address& address)
{
    try
    {
        Comms_Connection::Socket probe (AF_INET, SOCK_STREAM, 0);
        probe.Connect (Comms_Connection::Address{address.host, address.port}, 500);
        return Reach::answers;
    }
    catch (const Comms_Connection::Socket::GetAddrInfoError&)
    {
        // The name could not be resolved, so nothing was tried.
        return Reach::unknown;
    }
    catch (const std::exception&)
    {
        // Every other failure, a refused or timed-out connect included, counts as silent.
        return Reach::silent;
    }
}

std::thread EndpointProber::NewThread (std::function<void()> work)
{
    return std::thread (std::move (work));
}

EndpointProber::EndpointProber (DNS::ServiceSocketPool& socketPool, Probe endpointProbe, ThreadStart threadStart)
    : pool (socketPool)
    , probe (std::move (endpointProbe))
    , startThread (std::move (threadStart))
{
}

EndpointProber::~EndpointProber()
{
    // Joins all workers and cancels their posted results before the members they use go away.
    Finish();
}

void EndpointProber::Finish()
{
    std::list<Worker> running;
    {
        std::lock_guard<std::mutex> lock (mutex);
        // Workers are swapped out under the lock and joined without it, because a finishing thread
        // takes the mutex to set its flag. Cancel comes after the joins, so it also removes
        // results posted during them.
        running.swap (workers);
    }
    for (auto& worker : running)
        worker.thread.join();
    pool.Cancel (this);
}

void EndpointProber::Reap()
{
    std::list<Worker> finished;
    {
        std::lock_guard<std::mutex> lock (mutex);
        for (auto worker = workers.begin(); worker != workers.end();)
        {
            const auto next = std::next (worker);
            // A list splice moves the node without copying it, and the iterators of the other
            // workers stay valid.
            if (worker->finished)
                finished.splice (finished.end(), workers, worker);
            worker = next;
        }
    }
    for (auto& worker : finished)
        worker.thread.join();
}

Reach EndpointProber::Run (const Address& address) const
{
    try
    {
        // Any exception, not only std::exception, maps to unknown.
        return probe (address);
    }
    catch (...)
    {
        // A probe that cannot be made proves nothing either way.
        return Reach::unknown;
    }
}

void EndpointProber::Hand (Reach result, std::function<void (Reach)> done)
{
    // Keyed by `this`, so that Finish's Cancel drops results not yet run.
    pool.Post (this, [result, done = std::move (done)] { done (result); });
}

void EndpointProber::Start (const Address& address, std::function<void (Reach)> done)
{
    // Joining finished workers first keeps the list from growing with each Start.
    Reap();
    {
        std::lock_guard<std::mutex> lock (mutex);
        // A std::list iterator stays valid while other workers are added or erased, so the thread
        // may keep `worker`.
        const auto worker = workers.emplace (workers.end());
        try
        {
            // The work holds a copy of `done`: a thread that cannot start leaves this one. The probe
            // is as quiet as the loop that asked for it.
            worker->thread = startThread (
                [this, worker, address, done, quiet = ThreadQuiet::Current()]
                {
                    const ThreadQuiet quietAsTheLoop (quiet);
                    Hand (Run (address), done);
                    std::lock_guard<std::mutex> finishing (mutex);
                    // Set under the mutex so that Reap's scan never races this write.
                    worker->finished = true;
                });
            return;
        }
        catch (const std::exception& error)
        {
            // The thread never started, so its entry is removed and the probe runs below, on this
            // thread.
            workers.erase (worker);
            Logger logger{"comms_mdns"};
            DOLBY_COMMS_LOG (logger, WARN)
                << "cannot start a thread to probe " << address.host << ":" << address.port << " (" << error.what()
                << "): probing it on the discovery loop's thread" << Logger::endl;
        }
    }
    // The reports of the loop wait meanwhile, but none is lost and the endpoint's stay in order.
    Hand (Run (address), std::move (done));
}

} // namespace Comms
} // namespace Dolby
