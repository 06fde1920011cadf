/*
 * Validates, serializes and compares the per-channel object metadata item. Only defined position
 * and size values are checked, and equality includes the channel.
 */
#include "comms/DynMetadataChannel.h"

#include "comms/ItemFields.h"

#include <cmath>

namespace Dolby
{
namespace Comms
{

bool DynMetadataChannel::IsValid() const
{
    // Snap, zone and elevation are integers, so only the four floats can be non-finite. A defined
    // x of infinity fails, while an undefined x passes, because its value is never read.
    for (const auto* field : {&x, &y, &z, &size})
        if (field->IsDefined() && !std::isfinite (field->GetValue()))
            return false;
    return true;
}

void DynMetadataChannel::ProcessArchive (Archive& archive)
{
    archive.process ("DynMetadataChannel");
    archiveField (archive, "SamplePosition", samplePosition);
    archiveField (archive, "X", x);
    archiveField (archive, "Y", y);
    archiveField (archive, "Z", z);
    archiveField (archive, "Size", size);
    archiveField (archive, "Snap", snap);
    archiveField (archive, "Zone", zone);
    archiveField (archive, "Elevation", elevation);
    archive.end();
}

bool DynMetadataChannel::operator== (const DynMetadataChannel& other) const
{
    // The channel index takes part, so the same metadata on two channels compares unequal.
    return GetChannelIndex() == other.GetChannelIndex() && samplePosition == other.samplePosition && x == other.x &&
           y == other.y && z == other.z && size == other.size && snap == other.snap && zone == other.zone &&
           elevation == other.elevation;
}

} // namespace Comms
} // namespace Dolby
