#pragma once

#include "comms/ChannelItem.h"
#include "comms/InputChannelCommon.h"

namespace Dolby
{
namespace Comms
{

/** Item 13: the description of one input channel of the master. */
class InputChannelMaster : public ChannelItem<13, Item::WRITE_ACCESS_SERVER_ONLY, 128>, public InputChannelCommon
{
public:
    explicit InputChannelMaster (unsigned long channelIndex = 0)
        : ChannelItem (channelIndex)
    {
    }

    void ProcessArchive (Archive& archive) override;
    bool Equals (const Item& other) const override { return equalsAs (*this, other); }
    bool operator== (const InputChannelMaster& other) const;
};

} // namespace Comms
} // namespace Dolby
