/*
 * Checks and serializes the recording item. IsValid refuses recording state 2, and refuses an
 * enabled range with no start or with an end not after its start. ProcessArchive walks the state,
 * then the range through the operator% below, and then ends the archive.
 */
#include "comms/Recording.h"

#include "comms/ItemFields.h"

namespace Dolby
{
namespace Comms
{

bool Recording::BoundedRecording::operator== (const BoundedRecording& other) const
{
    return enabled == other.enabled && inSamplePosition == other.inSamplePosition &&
           outSamplePosition == other.outSamplePosition;
}

bool Recording::IsValid() const
{
    if (recordingState.IsDefined() && recordingState.GetValue() == RecordingState (2))
        return false;
    // A missing or disabled range passes whatever its positions hold.
    if (!boundedRecording.IsDefined() || !boundedRecording.GetValue().enabled)
        return true;
    const BoundedRecording& range = boundedRecording.GetValue();
    if (!range.inSamplePosition.IsDefined())
        return false;
    // An open end is allowed; with in at 100, out at 100 is refused and out at 101 is accepted.
    return !range.outSamplePosition.IsDefined() ||
           range.outSamplePosition.GetValue() > range.inSamplePosition.GetValue();
}

Archive& operator% (Archive& archive, Recording::BoundedRecording& range)
{
    archiveField (archive, "Enabled", range.enabled);
    archiveField (archive, "InSamplePosition", range.inSamplePosition);
    archiveField (archive, "OutSamplePosition", range.outSamplePosition);
    return archive.end();
}

void Recording::ProcessArchive (Archive& archive)
{
    archive.process ("Recording");
    archiveField (archive, "RecordingState", recordingState);
    archiveField (archive, "BoundedRecording", boundedRecording);
    archive.end();
}

bool Recording::operator== (const Recording& other) const
{
    return recordingState == other.recordingState && boundedRecording == other.boundedRecording;
}

} // namespace Comms
} // namespace Dolby
