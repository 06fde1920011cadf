#include "comms/ServerDiscovery.h"

#include "comms/ServerDiscoveryImpl.h"

#include <chrono>
#include <thread>
#include <utility>

namespace Dolby
{
namespace Comms
{

ServerDiscovery::ServerDiscovery (std::uint32_t interfaceIndex, const DNS::DnsSdFunctions& functions,
                                  EndpointProber::Probe probe, std::chrono::milliseconds reannounceGrace,
                                  EndpointProber::ThreadStart startProbeThread)
    : impl (
          new Impl (*this, interfaceIndex, functions, std::move (probe), reannounceGrace, std::move (startProbeThread)))
{
}

ServerDiscovery::~ServerDiscovery() = default;

void ServerDiscovery::Run()
{
    impl->pool.Run();
}

void ServerDiscovery::Stop()
{
    if (!impl->pool.IsRunning())
        return;
    impl->pool.Stop();
    impl->pool.WaitUntilStopped();
}

bool ServerDiscovery::IsRunning() const
{
    return impl->pool.IsRunning();
}

void ServerDiscovery::RunTimeBounded (unsigned int milliseconds)
{
    std::thread loop ([this] { Run(); });
    impl->pool.WaitUntilRunning();
    if (milliseconds > 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (milliseconds));
    impl->pool.Stop();
    loop.join();
}

} // namespace Comms
} // namespace Dolby
