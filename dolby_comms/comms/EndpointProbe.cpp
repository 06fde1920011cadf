#include "comms/EndpointProbe.h"

#include "connection/Socket.h"

#include <sys/socket.h>
#include <utility>

namespace Dolby
{
namespace Comms
{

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
        return Reach::unknown;
    }
    catch (const std::exception&)
    {
        return Reach::silent;
    }
}

EndpointProber::EndpointProber (DNS::ServiceSocketPool& socketPool, Probe endpointProbe)
    : pool (socketPool)
    , probe (std::move (endpointProbe))
{
}

EndpointProber::~EndpointProber()
{
    std::list<Worker> running;
    {
        std::lock_guard<std::mutex> lock (mutex);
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
            if (worker->finished)
                finished.splice (finished.end(), workers, worker);
            worker = next;
        }
    }
    for (auto& worker : finished)
        worker.thread.join();
}

void EndpointProber::Start (const Address& address, std::function<void (Reach)> done)
{
    Reap();
    std::lock_guard<std::mutex> lock (mutex);
    auto& worker = workers.emplace_back();
    worker.thread = std::thread (
        [this, &worker, address, done = std::move (done)]() mutable
        {
            Reach result = Reach::unknown;
            try
            {
                result = probe (address);
            }
            catch (...)
            {
                // A probe that cannot be made proves nothing either way.
            }
            pool.Post (this, [result, done = std::move (done)] { done (result); });
            std::lock_guard<std::mutex> finishing (mutex);
            worker.finished = true;
        });
}

} // namespace Comms
} // namespace Dolby
