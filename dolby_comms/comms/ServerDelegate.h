#pragma once

#include "comms/Address.h"
#include "comms/ClientId.h"
#include "comms/ClientRequestId.h"
#include "comms/IServer.h"
#include "comms/ServerWriteAccess.h"

#include <atomic>
#include <set>
#include <string>
#include <vector>

namespace Dolby
{
namespace Comms
{

/** What the item server tells the application, on the server thread. */
class ServerDelegate
{
public:
    virtual ~ServerDelegate() = default;

    bool ServerSet() const { return serverSet.load(); }
    IServer* GetServer() const { return server; }

    /** Stores the server before setting the flag, so a thread that sees the flag sees the server. */
    void SetServer (IServer* newServer)
    {
        server = newServer;
        serverSet.store (true);
    }

    virtual void ServerStarted() = 0;
    virtual void HandleWakeUp() = 0;
    virtual void WriteAccessChanged (Item::Id id, const std::vector<ServerWriteAccess>& holders) = 0;
    virtual void WriteRequested (ClientRequestId request, std::vector<std::unique_ptr<Item>> items) = 0;
    virtual void ClientConnected (ClientId client, Address address, std::string name) = 0;
    virtual void ClientDisconnected (ClientId client) = 0;
    virtual void ClientDescription (ClientId client, std::string description) = 0;
    virtual void Touched (ClientId client, unsigned value) = 0;
    virtual void Untouched (ClientId client, unsigned value) = 0;
    /** Asked before channels of item 4 are granted. */
    virtual bool AcquireAllowed (const std::set<size_t>& channels) = 0;

private:
    IServer* server = nullptr;
    std::atomic<bool> serverSet{false};
};

} // namespace Comms
} // namespace Dolby
