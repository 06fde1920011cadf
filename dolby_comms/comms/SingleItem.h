#pragma once

#include "comms/TItem.h"

namespace Dolby
{
namespace Comms
{

/** An item with one channel, always channel index 0. */
template <Item::Id itemId, Item::WriteAccessType writeAccess> class SingleItem : public TItem<itemId, writeAccess, 1>
{
public:
    SingleItem()
        : TItem<itemId, writeAccess, 1> (0)
    {
    }
};

} // namespace Comms
} // namespace Dolby
