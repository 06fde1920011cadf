/*
 * Puts ServerRegistry's calls through to one FileServerRegistry, made on first use, whose address
 * reports go back to the owner's ReceiveUpdatedAddress.
 */
#include "comms/ServerRegistry.h"

#include "comms/FileServerRegistry.h"

#include <mutex>

namespace Dolby
{
namespace Comms
{

/** Creates the platform's registry on first use; callers keep it alive while they use it. */
class ServerRegistry::Impl
{
public:
    explicit Impl (ServerRegistry& registryOwner)
        : owner (registryOwner)
    {
    }

    std::shared_ptr<FileServerRegistry> Native()
    {
        std::lock_guard<std::mutex> lock (mutex);
        // Made under the mutex so that calls from several threads get the same one; its callback
        // goes through this Impl to the owner.
        if (native == nullptr)
            native = std::make_shared<FileServerRegistry> ([this] (const Address& address)
                                                           { owner.ReceiveUpdatedAddress (address); });
        // A copy of the pointer, so the registry stays alive for the whole call even though the
        // lock is released.
        return native;
    }

private:
    ServerRegistry& owner;
    std::mutex mutex;
    std::shared_ptr<FileServerRegistry> native;
};

ServerRegistry::ServerRegistry()
    : impl (std::make_unique<Impl> (*this))
{
}

ServerRegistry::~ServerRegistry() = default;

void ServerRegistry::Run()
{
    impl->Native()->Run();
}

void ServerRegistry::Stop()
{
    impl->Native()->Stop();
}

void ServerRegistry::SetAddress (const Address& address)
{
    impl->Native()->SetAddress (address);
}

} // namespace Comms
} // namespace Dolby
