#pragma once

#include "comms/TItem.h"

namespace Dolby
{
namespace Comms
{

/** An item with one instance per channel; the index must be below the channel count. */
template <Item::Id itemId, Item::WriteAccessType writeAccess, unsigned long channelCount>
class ChannelItem : public TItem<itemId, writeAccess, channelCount>
{
public:
    explicit ChannelItem (unsigned long channelIndex = 0)
        : TItem<itemId, writeAccess, channelCount> (checked (channelIndex))
    {
    }

private:
    static unsigned long checked (unsigned long channelIndex)
    {
        if (channelIndex >= channelCount)
            throw Item::ChannelIndexOutOfRange();
        return channelIndex;
    }
};

} // namespace Comms
} // namespace Dolby
