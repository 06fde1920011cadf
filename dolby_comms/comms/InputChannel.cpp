/*
 * Archives an input channel through the fields it shares with the master's input channels.
 * Compares two channels by index and by those fields. Checks that a bed channel carries a
 * BedChannelID.
 */
#include "comms/InputChannel.h"

namespace Dolby
{
namespace Comms
{

void InputChannel::ProcessArchive (Archive& archive)
{
    archive.process ("InputChannel");
    // The shared operator% calls end() itself, closing the object opened above.
    archive % static_cast<InputChannelCommon&> (*this);
}

bool InputChannel::operator== (const InputChannel& other) const
{
    return GetChannelIndex() == other.GetChannelIndex() &&
           static_cast<const InputChannelCommon&> (*this) == static_cast<const InputChannelCommon&> (other);
}

bool InputChannel::IsValid() const
{
    return role != ROLE_BED || bedChannelId.IsDefined();
}

} // namespace Comms
} // namespace Dolby
