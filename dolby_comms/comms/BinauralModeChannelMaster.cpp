/*
 * Archives and compares item 14 the same way as item 2. Only the record name
 * "BinauralModeChannelMaster" differs; the shared fields go through BinauralModeChannelCommon.
 */
#include "comms/BinauralModeChannelMaster.h"

namespace Dolby
{
namespace Comms
{

void BinauralModeChannelMaster::ProcessArchive (Archive& archive)
{
    archive.process ("BinauralModeChannelMaster");
    archive % static_cast<BinauralModeChannelCommon&> (*this);
}

bool BinauralModeChannelMaster::operator== (const BinauralModeChannelMaster& other) const
{
    // Two masters are equal only when the channel index, samplePosition and value all match.
    return GetChannelIndex() == other.GetChannelIndex() && static_cast<const BinauralModeChannelCommon&> (*this) ==
                                                               static_cast<const BinauralModeChannelCommon&> (other);
}

} // namespace Comms
} // namespace Dolby
