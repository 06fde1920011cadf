/*
 * Keeps each item id's values in a vector of slots indexed by channel; each slot pairs an item
 * with the holder of its write access. Write creates slots and resets holders, while Update only
 * swaps the stored item. The access methods then check or move holders, where ANY lets every
 * client write and UNASSIGNED means nobody holds the channel. Acquire and release check every
 * requested channel before changing any, so a refused request leaves all holders as they were. For
 * dynamic metadata channels, the server delegate, once set, may also refuse an acquire.
 */
#include "comms/ItemCache.h"

#include "comms/DynMetadataChannel.h"
#include "comms/ServerDelegate.h"

namespace Dolby
{
namespace Comms
{

void ItemCache::Write (std::unique_ptr<Item>&& item)
{
    if (item == nullptr)
        throw InvalidItem();
    const Item::ClassInfo info = item->GetClassInfo();
    const size_t channel = item->GetChannelIndex();
    // Rejects indexes at or past the class's channel count, e.g. channel 128 of a 128-channel
    // item.
    if (channel >= info.channelCount)
        throw ChannelIndexOutOfRange();

    auto& slots = items[info.id];
    // The vector grows only as far as the highest channel written: writing channel 5 first gives
    // six slots, and slots 0 to 4 hold no item until they are written, so Read on them throws
    // InvalidItem.
    if (slots.size() < channel + 1)
        slots.resize (channel + 1);
    auto& slot = slots[channel];
    // Every owner write resets the holder, which drops any client's exclusive access to this
    // channel.
    slot.holder = ServerWriteAccess (info.writeAccessType == Item::WRITE_ACCESS_FREE ? ServerWriteAccess::ANY
                                                                                     : ServerWriteAccess::UNASSIGNED);
    slot.item = std::move (item);
}

void ItemCache::Update (std::unique_ptr<Item>&& item)
{
    if (item == nullptr)
        throw InvalidItem();
    // At throws InvalidItem for an unknown id and ChannelIndexOutOfRange past the existing slots,
    // so Update never creates a slot; Write must come first.
    At (item->GetClassInfo().id, item->GetChannelIndex()).item = std::move (item);
}

// Range-checks every channel before looking at any holder, so an out-of-range channel wins over
// NOT_HOLDER whatever the order. An empty channel list on a known id gives WRITE_ALLOWED.
int ItemCache::CheckWriteAccess (ClientId client, Item::Id id, const std::vector<size_t>& channels) const
{
    const auto found = items.find (id);
    if (found == items.end())
        return UNKNOWN_ID;
    for (const size_t channel : channels)
        if (channel >= found->second.size())
            return CHANNEL_OUT_OF_RANGE;
    for (const size_t channel : channels)
    {
        const ServerWriteAccess holder = found->second[channel].holder;
        if (!holder.IsAny() && !holder.IsHeldBy (client))
            return NOT_HOLDER;
    }
    return WRITE_ALLOWED;
}

AccessError ItemCache::AcquireWriteAccess (ClientId client, Item::Id id, const std::set<size_t>& channels)
{
    const auto found = items.find (id);
    if (found == items.end())
        return AccessError::ERROR_INVALID_ITEM_ID;
    auto& slots = found->second;
    // Only the first slot's item is consulted; when that slot is empty, the decision falls through
    // to the per-channel holders below.
    if (!slots.empty() && slots.front().item != nullptr &&
        slots.front().item->GetClassInfo().writeAccessType == Item::WRITE_ACCESS_SERVER_ONLY)
        return AccessError::WARN_ACQUIRE_UNNECESSARY;

    // The first failing channel decides the result, and no holder changes: for {3, 7}, where 3 is
    // unassigned and 7 is held by another client, the result is ERROR_ALREADY_TAKEN and 3 stays
    // unassigned.
    for (const size_t channel : channels)
    {
        if (channel >= slots.size())
            return AccessError::ERROR_INVALID_ITEM_INDEX;
        const ServerWriteAccess holder = slots[channel].holder;
        if (holder.IsAny())
            return AccessError::WARN_ACQUIRE_UNNECESSARY;
        if (holder.IsHeldBy (client))
            return AccessError::WARN_ALREADY_ACQUIRED;
        if (!holder.IsUnassigned())
            return AccessError::ERROR_ALREADY_TAKEN;
    }
    // The delegate is asked only after every channel has passed, and only for the dynamic metadata
    // channel item.
    if (id == DynMetadataChannel::ID && serverDelegate != nullptr && !serverDelegate->AcquireAllowed (channels))
        return AccessError::ERROR_NO_WRITE_ACCESS;

    for (const size_t channel : channels)
        slots[channel].holder = ServerWriteAccess (client);
    return AccessError::NONE;
}

AccessError ItemCache::ReleaseWriteAccess (ClientId client, Item::Id id, const std::set<size_t>& channels)
{
    const auto found = items.find (id);
    if (found == items.end())
        return AccessError::ERROR_INVALID_ITEM_ID;
    auto& slots = found->second;
    // Releases all channels or none: one channel held by nobody or by another client gives
    // WARN_RELEASE_UNNECESSARY, even for the channels this client does hold.
    for (const size_t channel : channels)
    {
        if (channel >= slots.size())
            return AccessError::ERROR_INVALID_ITEM_INDEX;
        const ServerWriteAccess holder = slots[channel].holder;
        // A free channel reports WARN_ACQUIRE_UNNECESSARY here too, the same code that Acquire
        // uses.
        if (holder.IsAny())
            return AccessError::WARN_ACQUIRE_UNNECESSARY;
        if (!holder.IsHeldBy (client))
            return AccessError::WARN_RELEASE_UNNECESSARY;
    }
    for (const size_t channel : channels)
        slots[channel].holder = ServerWriteAccess();
    return AccessError::NONE;
}

// Skips the holder checks and takes access back from whoever has it. At throws for an unknown id
// or a channel past the slots, and the earlier channels of the set are then already released.
void ItemCache::ForceReleaseWriteAccess (Item::Id id, const std::set<size_t>& channels)
{
    for (const size_t channel : channels)
        At (id, channel).holder = ServerWriteAccess();
}

// Never fails part-way: clears every slot this client holds and warns only when it held none.
AccessError ItemCache::ReleaseAllWriteAccess (ClientId client, Item::Id id)
{
    const auto found = items.find (id);
    if (found == items.end())
        return AccessError::ERROR_INVALID_ITEM_ID;
    bool held = false;
    for (auto& slot : found->second)
    {
        if (slot.holder.IsHeldBy (client))
        {
            slot.holder = ServerWriteAccess();
            held = true;
        }
    }
    return held ? AccessError::NONE : AccessError::WARN_RELEASE_UNNECESSARY;
}

// An unknown id or a channel past the slots gives false rather than throwing.
bool ItemCache::HasWriteAccess (ClientId client, Item::Id id, size_t channel) const
{
    const auto found = items.find (id);
    if (found == items.end() || channel >= found->second.size())
        return false;
    const ServerWriteAccess holder = found->second[channel].holder;
    return holder.IsAny() || holder.IsHeldBy (client);
}

// Throws InvalidItem both for an unknown id and for a slot that exists but holds no item yet.
const Item& ItemCache::Read (Item::Id id, size_t channel) const
{
    const auto found = items.find (id);
    if (found == items.end())
        throw InvalidItem();
    if (channel >= found->second.size())
        throw ChannelIndexOutOfRange();
    if (found->second[channel].item == nullptr)
        throw InvalidItem();
    return *found->second[channel].item;
}

std::vector<ItemCache::AccessControlledItem>& ItemCache::At (Item::Id id)
{
    const auto found = items.find (id);
    if (found == items.end())
        throw InvalidItem();
    return found->second;
}

// The returned reference is into that id's vector, so a later Write that resizes the vector
// invalidates it.
ItemCache::AccessControlledItem& ItemCache::At (Item::Id id, size_t channel)
{
    auto& slots = At (id);
    if (channel >= slots.size())
        throw ChannelIndexOutOfRange();
    return slots[channel];
}

// Unlike Read, never throws; true only when the slot exists and holds an item.
bool ItemCache::Has (Item::Id id, size_t channel) const
{
    const auto found = items.find (id);
    return found != items.end() && channel < found->second.size() && found->second[channel].item != nullptr;
}

// Counts slots, which is one past the highest channel written, not the class's channel count; 0
// for an unknown id.
size_t ItemCache::GetChannelCount (Item::Id id) const
{
    const auto found = items.find (id);
    return found == items.end() ? 0 : found->second.size();
}

// Comes out in ascending id order, since the map is ordered.
std::set<Item::Id> ItemCache::GetItemIds() const
{
    std::set<Item::Id> ids;
    for (const auto& entry : items)
        ids.insert (entry.first);
    return ids;
}

} // namespace Comms
} // namespace Dolby
