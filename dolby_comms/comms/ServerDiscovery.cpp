#include "comms/ServerDiscovery.h"

#include "comms/ServerDiscoveryImpl.h"
#include "logging/ThreadQuiet.h"

#include <chrono>
#include <exception>
#include <thread>
#include <utility>

namespace Dolby
{
namespace Comms
{

ServerDiscovery::ServerDiscovery (std::uint32_t interfaceIndex, const DNS::DnsSdFunctions& functions,
                                  EndpointProber::Probe probe, std::chrono::milliseconds reannounceGrace,
                                  EndpointProber::ThreadStart startProbeThread)
    : impl (std::make_shared<Impl> (*this, interfaceIndex, functions, std::move (probe), reannounceGrace,
                                    std::move (startProbeThread)))
{
}

ServerDiscovery::~ServerDiscovery()
{
    Release();
}

std::shared_ptr<ServerDiscovery::Impl> ServerDiscovery::Held() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return impl;
}

void ServerDiscovery::Run()
{
    Loop()();
}

std::function<void()> ServerDiscovery::Loop()
{
    return [keep = Held()]() mutable
    {
        // Taken out of the work, so that the loop's end is where this thread lets go of it.
        auto held = std::move (keep);
        if (held == nullptr)
            return;
        const Comms_Logging::ThreadQuiet quiet (held->released);
        std::exception_ptr failure;
        try
        {
            if (!*held->released)
                held->pool.Run();
        }
        catch (...)
        {
            failure = std::current_exception();
        }
        // Released (while the loop ran, or before it began): the requests and the probes end on this
        // thread, quietly, whoever lets go of the rest last.
        if (*held->released)
            held->Close();
        held.reset();
        if (failure != nullptr)
            std::rethrow_exception (failure);
    };
}

void ServerDiscovery::Stop()
{
    const auto held = Held();
    if (held == nullptr || !held->pool.IsRunning())
        return;
    held->pool.Stop();
    held->pool.WaitUntilStopped();
}

bool ServerDiscovery::IsRunning() const
{
    const auto held = Held();
    return held != nullptr && held->pool.IsRunning();
}

void ServerDiscovery::RunTimeBounded (unsigned int milliseconds)
{
    const auto held = Held();
    if (held == nullptr)
        return;
    std::thread loop ([this] { Run(); });
    held->pool.WaitUntilRunning();
    if (milliseconds > 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds));
    held->pool.Stop();
    loop.join();
}

bool ServerDiscovery::Release (std::chrono::milliseconds limit)
{
    return Release (&limit);
}

void ServerDiscovery::Release()
{
    Release (nullptr);
}

bool ServerDiscovery::Release (const std::chrono::milliseconds* limit)
{
    auto held = Held();
    if (held == nullptr)
        return true;
    if (!held->EndReports (limit))
        return false;
    held->pool.Stop();
    {
        std::lock_guard<std::mutex> lock (mutex);
        impl.reset();
    }
    // Without a loop's thread, which ends them itself, the requests and the probes end here.
    held.reset();
    return true;
}

} // namespace Comms
} // namespace Dolby
