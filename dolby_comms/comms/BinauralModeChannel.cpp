/*
 * Archives and compares item 2. The shared fields are handed to BinauralModeChannelCommon, and
 * equality also requires the same channel index.
 */
#include "comms/BinauralModeChannel.h"

namespace Dolby
{
namespace Comms
{

void BinauralModeChannel::ProcessArchive (Archive& archive)
{
    archive.process ("BinauralModeChannel");
    // The common operator% walks the fields and also calls end(), so this method does not call
    // end() itself.
    archive % static_cast<BinauralModeChannelCommon&> (*this);
}

bool BinauralModeChannel::operator== (const BinauralModeChannel& other) const
{
    return GetChannelIndex() == other.GetChannelIndex() && static_cast<const BinauralModeChannelCommon&> (*this) ==
                                                               static_cast<const BinauralModeChannelCommon&> (other);
}

} // namespace Comms
} // namespace Dolby
