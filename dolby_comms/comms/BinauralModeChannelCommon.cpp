/*
 * Holds the field walk and comparison shared by both binaural mode items. Each item's
 * ProcessArchive opens its own record and then passes the archive here.
 */
#include "comms/BinauralModeChannelCommon.h"

#include "comms/ItemFields.h"

namespace Dolby
{
namespace Comms
{

bool BinauralModeChannelCommon::operator== (const BinauralModeChannelCommon& other) const
{
    return samplePosition == other.samplePosition && value == other.value;
}

Archive& operator% (Archive& archive, BinauralModeChannelCommon& common)
{
    archiveField (archive, "SamplePosition", common.samplePosition);
    archiveField (archive, "Value", common.value);
    // The record is closed here, which is why the calling ProcessArchive methods do not call
    // end().
    return archive.end();
}

} // namespace Comms
} // namespace Dolby
