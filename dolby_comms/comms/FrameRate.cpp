/*
 * Serializes the frame rate as a "FrameRate" object with one "Value" field.
 */
#include "comms/FrameRate.h"

#include "comms/ItemFields.h"

namespace Dolby
{
namespace Comms
{

void FrameRate::ProcessArchive (Archive& archive)
{
    archive.process ("FrameRate");
    archiveField (archive, "Value", value);
    archive.end();
}

} // namespace Comms
} // namespace Dolby
