#pragma once

#include "comms/ChannelItem.h"
#include "comms/InputChannelCommon.h"

namespace Dolby
{
namespace Comms
{

/** Item 6: the description of one input channel. */
class InputChannel : public ChannelItem<6, Item::WRITE_ACCESS_EXCLUSIVE, 128>, public InputChannelCommon
{
public:
    explicit InputChannel (unsigned long channelIndex = 0)
        : ChannelItem (channelIndex)
    {
    }

    /** Refusal to write a bed channel without a BedChannelID. */
    struct Invalid : std::exception
    {
    };

    /** Invalid when the role is a bed and BedChannelID is undefined. */
    bool IsValid() const;

    void ProcessArchive (Archive& archive) override;
    bool Equals (const Item& other) const override { return equalsAs (*this, other); }
    bool operator== (const InputChannel& other) const;
};

} // namespace Comms
} // namespace Dolby
