/*
 * Declares ItemServer, which the connection layer drives through its endpoint and receive hooks
 * and the delegate drives back through the IServer methods. Endpoints are owned by the connection
 * layer; clients and subscriptions only point at them, and DestroyEndpoint removes those pointers
 * before the endpoint goes.
 */
#pragma once

#include "comms/ClientId.h"
#include "comms/IServer.h"
#include "comms/ItemCache.h"
#include "comms/ItemClientEndpoint.h"
#include "comms/ItemFactory.h"
#include "comms/ServerDelegate.h"
#include "connection/Server.h"
#include "logging/Logger.h"

#include <map>
#include <memory>
#include <set>
#include <string>

namespace Dolby
{
namespace Comms
{

/** The server side of the item protocol: answers HELLO, serves subscriptions from the cache,
    arbitrates write access per channel and hands admitted write requests to the delegate. Everything
    runs on the thread of Run. */
class ItemServer : public Comms_Connection::Server, public IServer
{
public:
    explicit ItemServer (const ItemFactory* factory);
    ~ItemServer() override;

    /** Takes the delegate and introduces the server to it; set before Run. */
    void SetDelegate (std::unique_ptr<ServerDelegate>&& delegate);

    /** The owner's way to put values into the cache. */
    void WriteToCache (std::unique_ptr<Item>&& item);

    ClientId GetClientId (const Comms_Connection::Endpoint& endpoint) const;
    ClientId NewClientId();
    ItemClientEndpoint* GetClientConnectionWithId (ClientId client) const;

    void ServerStarted() override;
    std::unique_ptr<Comms_Connection::Endpoint> CreateEndpoint (Comms_Connection::Socket&& socket,
                                                                const Comms_Connection::Address& remote) override;
    void DestroyEndpoint (std::unique_ptr<Comms_Connection::Endpoint>&& endpoint) override;
    bool ReceiveFrom (Comms_Connection::Endpoint& endpoint, const Comms_Connection::Buffer& data) override;
    void HandleWakeUp() override;

    // The IServer side, open to the delegate through the pointer SetDelegate gives it; it works on
    // the same cache and subscriber sets as the frame handlers.
    void ReleaseWriteAccess (Item::Id id, ClientRequestId request, const std::set<size_t>& channels) override;
    bool HasWriteAccess (ClientId client, Item::Id id, size_t channel) const override;
    bool ItemIsAssigned (Item::Id id, size_t channel) const override;
    bool EqualsCache (const std::vector<std::unique_ptr<Item>>& items) const override;
    bool EqualsCache (const std::unique_ptr<Item>& item) const override;
    void Update (std::vector<std::unique_ptr<Item>> items, ClientRequestId request) override;
    void Update (std::unique_ptr<Item>&& item, ClientRequestId request) override;
    void Refuse (Item::Id id, ClientRequestId request, unsigned status) override;
    void WakeUp() override;

private:
    bool HandleMessage (ItemClientEndpoint& client);
    bool HandleHello (ItemClientEndpoint& client);
    void HandleSubscribe (ItemClientEndpoint& client);
    void HandleWriteRequest (ItemClientEndpoint& client);
    void HandleWriteAccess (ItemClientEndpoint& client, bool acquire);
    void HandleWriteInfoRequest (ItemClientEndpoint& client);
    // True when the handler may go on; false after an access error has already been sent.
    bool CheckSubscribed (ItemClientEndpoint& client, RequestId request, Item::Id id);
    void SendAccessError (ItemClientEndpoint& client, RequestId request, AccessError error, Item::Id id,
                          const char* logPrefix);
    void ReportWriteAccessChange (Item::Id id, ClientRequestId request);
    void Send (ItemClientEndpoint& client, const std::string& frame);

    Comms_Logging::Logger logger{"comms_server"};
    // Holds each item's channels and their write-access holders, and borrows the delegate pointer.
    ItemCache cache;
    // Not owned; used to build items for write requests, so it must outlive the server.
    const ItemFactory* factory;
    // Borrowed pointers by id, added in CreateEndpoint and erased in DestroyEndpoint.
    std::map<ClientId, ItemClientEndpoint*> clients;
    // Per item id, the endpoints that receive its UPDATED and WRITE_INFO frames; a set may be
    // empty.
    std::map<Item::Id, std::set<ItemClientEndpoint*>> subscriptions;
    // The next id to hand out; ids start at 1.
    std::uint32_t nextClientId = 1;
    // May be null; every use checks it.
    std::unique_ptr<ServerDelegate> delegate;
};

} // namespace Comms
} // namespace Dolby
