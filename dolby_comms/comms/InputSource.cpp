/*
 * Walks the input source item through an archive as an "InputSource" object holding one "Value"
 * field.
 */
#include "comms/InputSource.h"

#include "comms/ItemFields.h"

namespace Dolby
{
namespace Comms
{

void InputSource::ProcessArchive (Archive& archive)
{
    archive.process ("InputSource");
    archiveField (archive, "Value", value);
    archive.end();
}

} // namespace Comms
} // namespace Dolby
