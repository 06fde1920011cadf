#pragma once

#include "comms/Item.h"

namespace Dolby
{
namespace Comms
{

/** An item class with its id, write-access type and channel count fixed at compile time. */
template <Item::Id itemId, Item::WriteAccessType writeAccess, unsigned long channelCount> class TItem : public Item
{
public:
    static constexpr Item::Id ID = itemId;
    static constexpr unsigned long CHANNEL_COUNT = channelCount;

    explicit TItem (unsigned long channelIndex)
        : Item (channelIndex)
    {
    }

    ClassInfo GetClassInfo() const override { return {itemId, writeAccess, channelCount}; }
};

} // namespace Comms
} // namespace Dolby
