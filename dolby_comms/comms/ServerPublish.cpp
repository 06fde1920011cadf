/*
 * Forwards each call of ServerPublish to its Impl; Run and IsRunning go straight to the Impl's
 * socket pool, so the DNS-SD loop runs on the thread that calls Run.
 */
#include "comms/ServerPublish.h"

#include "comms/ServerPublishImpl.h"

namespace Dolby
{
namespace Comms
{

ServerPublish::ServerPublish (std::uint32_t interfaceIndex, const DNS::DnsSdFunctions& functions)
    : impl (new Impl (*this, interfaceIndex, functions))
{
}

ServerPublish::~ServerPublish() = default;

void ServerPublish::Publish (short port, const std::string& name)
{
    impl->Publish (port, name);
}

void ServerPublish::Run()
{
    impl->pool.Run();
}

void ServerPublish::Stop()
{
    impl->Stop();
}

bool ServerPublish::IsRunning() const
{
    return impl->pool.IsRunning();
}

} // namespace Comms
} // namespace Dolby
