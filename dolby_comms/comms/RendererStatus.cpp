/*
 * Serializes item 12 as "RendererStatus": Engine, then Master, then the end of the archive.
 */
#include "comms/RendererStatus.h"

#include "comms/ItemFields.h"

namespace Dolby
{
namespace Comms
{

void RendererStatus::ProcessArchive (Archive& archive)
{
    archive.process ("RendererStatus");
    archiveField (archive, "Engine", engine);
    archiveField (archive, "Master", master);
    archive.end();
}

} // namespace Comms
} // namespace Dolby
