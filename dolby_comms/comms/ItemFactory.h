#pragma once

#include "comms/Item.h"

#include <memory>

namespace Dolby
{
namespace Comms
{

/** Creates an empty item, in its default state, from an item id and a channel index. */
class ItemFactory
{
public:
    virtual ~ItemFactory() = default;

    /** No item (null) for an id that names none; ChannelIndexOutOfRange for a channel item with an
        index of 128 or more. */
    virtual std::unique_ptr<Item> CreateItem (Item::Id id, unsigned long channel) const = 0;
};

} // namespace Comms
} // namespace Dolby
