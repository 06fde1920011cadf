/*
 * Holds at most one DNS-SD registration under a mutex and turns the publisher's outcomes into the
 * owner's reports: a second Publish is refused with code 1, Stop drops the registration and ends
 * the pool's loop, and errors map to 0 for a name conflict and 1 otherwise.
 */
#include "comms/ServerPublishImpl.h"

#include <stdexcept>

namespace Dolby
{
namespace Comms
{

ServerPublish::Impl::Impl (ServerPublish& publishOwner, std::uint32_t interfaceIndex,
                           const DNS::DnsSdFunctions& functions)
    : owner (publishOwner)
    , publisher (pool, interfaceIndex, functions)
{
    // Routes the publisher's outcomes to Published and PublishFailed below.
    publisher.SetDelegate (this);
}

ServerPublish::Impl::~Impl()
{
    std::lock_guard<std::mutex> lock (mutex);
    registration.reset();
}

void ServerPublish::Impl::Publish (short port, const std::string& name)
{
    std::unique_lock<std::mutex> lock (mutex);
    if (registration != nullptr)
    {
        // Unlocked before the report so that the owner may call Publish or Stop from it without
        // blocking on this mutex.
        lock.unlock();
        owner.ReceivePublishFailed (1);
        return;
    }
    registration = publisher.Publish (DNS::Service::SERVER, DNS::Service::TCP, port, name.c_str());
}

void ServerPublish::Impl::Stop()
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        registration.reset();
    }
    pool.Stop();
}

void ServerPublish::Impl::Published (const std::string& name, const std::string& type, const std::string& domain)
{
    owner.ReceivePublished (name, type, domain);
}

void ServerPublish::Impl::PublishFailed (const std::string&, const std::string&, const std::string&,
                                         DNS::ServicePublisher::Error error)
{
    switch (error)
    {
        case DNS::ServicePublisher::NAME_CONFLICT:
            owner.ReceivePublishFailed (0);
            return;
        case DNS::ServicePublisher::OTHER:
            owner.ReceivePublishFailed (1);
            return;
    }
    // Reached only for a value outside the two named errors.
    throw std::runtime_error ("Unrecognised ServicePublisher::Error");
}

} // namespace Comms
} // namespace Dolby
