#pragma once

#include "comms/BinauralModeChannelCommon.h"
#include "comms/ChannelItem.h"

namespace Dolby
{
namespace Comms
{

/** Item 14: the binaural render mode of one channel of the master. */
class BinauralModeChannelMaster : public ChannelItem<14, Item::WRITE_ACCESS_SERVER_ONLY, 128>,
                                  public BinauralModeChannelCommon
{
public:
    explicit BinauralModeChannelMaster (unsigned long channelIndex = 0)
        : ChannelItem (channelIndex)
    {
    }

    void ProcessArchive (Archive& archive) override;
    bool Equals (const Item& other) const override { return equalsAs (*this, other); }
    bool operator== (const BinauralModeChannelMaster& other) const;
};

} // namespace Comms
} // namespace Dolby
