/*
 * Serializes the downmix item as a record of its three fields, between the archive's process and
 * end calls, and compares two downmixes field by field, sample position included.
 */
#include "comms/Downmix.h"

#include "comms/ItemFields.h"

namespace Dolby
{
namespace Comms
{

void Downmix::ProcessArchive (Archive& archive)
{
    archive.process ("Downmix");
    archiveField (archive, "SamplePosition", samplePosition);
    archiveField (archive, "FiveToTwo", fiveToTwo);
    archiveField (archive, "WarpMode", warpMode);
    archive.end();
}

bool Downmix::operator== (const Downmix& other) const
{
    return samplePosition == other.samplePosition && fiveToTwo == other.fiveToTwo && warpMode == other.warpMode;
}

} // namespace Comms
} // namespace Dolby
