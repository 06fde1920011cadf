/*
 * Each Server call is forwarded to a hidden ItemServer that is built on the process-wide Factory
 * singleton.
 */
#include "comms/Server.h"

#include "comms/Factory.h"
#include "comms/ItemServer.h"

namespace Dolby
{
namespace Comms
{

class Server::Impl : public ItemServer
{
public:
    Impl()
        : ItemServer (&Factory::Singleton())
    {
    }
};

Server::Server()
    : impl (new Impl())
{
}

// Defaulted here, where Impl is a complete type, because unique_ptr needs the full type to delete
// it.
Server::~Server() = default;

void Server::Run (int port)
{
    impl->Run (port);
}

bool Server::WaitUntilRunning()
{
    return impl->WaitUntilRunning();
}

void Server::Stop()
{
    impl->Stop();
}

void Server::WakeUp()
{
    impl->WakeUp();
}

int Server::GetBoundPort() const
{
    return impl->GetBoundPort();
}

void Server::SetDelegate (std::unique_ptr<ServerDelegate>&& delegate)
{
    impl->SetDelegate (std::move (delegate));
}

void Server::WriteToCache (std::unique_ptr<Item>&& item)
{
    impl->WriteToCache (std::move (item));
}

} // namespace Comms
} // namespace Dolby
