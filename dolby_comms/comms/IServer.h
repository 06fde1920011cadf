#pragma once

#include "comms/ClientId.h"
#include "comms/ClientRequestId.h"
#include "comms/Item.h"

#include <memory>
#include <set>
#include <vector>

namespace Dolby
{
namespace Comms
{

/** What the application may do to the item server, from its delegate's callbacks on the server
    thread (or, through WakeUp, from HandleWakeUp). */
class IServer
{
public:
    virtual ~IServer() = default;

    /** Any thread: HandleWakeUp of the delegate follows on the server thread. */
    virtual void WakeUp() = 0;
    virtual void ReleaseWriteAccess (Item::Id id, ClientRequestId request, const std::set<size_t>& channels) = 0;
    virtual bool HasWriteAccess (ClientId client, Item::Id id, size_t channel) const = 0;
    virtual bool ItemIsAssigned (Item::Id id, size_t channel) const = 0;
    virtual bool EqualsCache (const std::vector<std::unique_ptr<Item>>& items) const = 0;
    virtual bool EqualsCache (const std::unique_ptr<Item>& item) const = 0;
    /** Accepts values: the changed ones go to every subscriber and into the cache. */
    virtual void Update (std::vector<std::unique_ptr<Item>> items, ClientRequestId request) = 0;
    virtual void Update (std::unique_ptr<Item>&& item, ClientRequestId request) = 0;
    /** Refuses a write: the requester gets the cached values with the status. */
    virtual void Refuse (Item::Id id, ClientRequestId request, unsigned status) = 0;
};

} // namespace Comms
} // namespace Dolby
