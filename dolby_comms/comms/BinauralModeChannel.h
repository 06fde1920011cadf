#pragma once

#include "comms/BinauralModeChannelCommon.h"
#include "comms/ChannelItem.h"

namespace Dolby
{
namespace Comms
{

/** Item 2: the binaural render mode of one channel. */
class BinauralModeChannel : public ChannelItem<2, Item::WRITE_ACCESS_EXCLUSIVE, 128>, public BinauralModeChannelCommon
{
public:
    explicit BinauralModeChannel (unsigned long channelIndex = 0)
        : ChannelItem (channelIndex)
    {
    }

    void ProcessArchive (Archive& archive) override;
    bool Equals (const Item& other) const override { return equalsAs (*this, other); }
    bool operator== (const BinauralModeChannel& other) const;
};

} // namespace Comms
} // namespace Dolby
