#pragma once

#include "comms/AccessError.h"
#include "comms/ClientId.h"
#include "comms/Item.h"
#include "comms/ServerWriteAccess.h"

#include <exception>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace Dolby
{
namespace Comms
{

class ServerDelegate;

/** The server's items, one slot per channel, each with the holder of its write access. Used on the
    server thread only. */
class ItemCache
{
public:
    struct InvalidItem : std::exception
    {
        const char* what() const noexcept override { return "InvalidItem"; }
    };
    struct ChannelIndexOutOfRange : std::exception
    {
        const char* what() const noexcept override { return "ChannelIndexOutOfRange"; }
    };

    struct AccessControlledItem
    {
        ServerWriteAccess holder;
        std::unique_ptr<Item> item;
    };

    /** Results of CheckWriteAccess. */
    enum WriteCheck
    {
        WRITE_ALLOWED = 0,
        UNKNOWN_ID = 1,
        CHANNEL_OUT_OF_RANGE = 2,
        NOT_HOLDER = 3
    };

    void SetServerDeleagte (ServerDelegate* delegate) { serverDelegate = delegate; }

    /** The owner's write: creates or replaces the slot and resets its holder (ANY for a free item,
        UNASSIGNED otherwise). */
    void Write (std::unique_ptr<Item>&& item);

    /** Replaces the item of an existing slot, keeping its holder. */
    void Update (std::unique_ptr<Item>&& item);

    int CheckWriteAccess (ClientId client, Item::Id id, const std::vector<size_t>& channels) const;
    AccessError AcquireWriteAccess (ClientId client, Item::Id id, const std::set<size_t>& channels);
    AccessError ReleaseWriteAccess (ClientId client, Item::Id id, const std::set<size_t>& channels);
    void ForceReleaseWriteAccess (Item::Id id, const std::set<size_t>& channels);
    AccessError ReleaseAllWriteAccess (ClientId client, Item::Id id);
    bool HasWriteAccess (ClientId client, Item::Id id, size_t channel) const;

    const Item& Read (Item::Id id, size_t channel) const;
    std::vector<AccessControlledItem>& At (Item::Id id);
    AccessControlledItem& At (Item::Id id, size_t channel);
    bool Has (Item::Id id, size_t channel) const;
    size_t GetChannelCount (Item::Id id) const;
    std::set<Item::Id> GetItemIds() const;

private:
    std::map<Item::Id, std::vector<AccessControlledItem>> items;
    ServerDelegate* serverDelegate = nullptr;
};

} // namespace Comms
} // namespace Dolby
