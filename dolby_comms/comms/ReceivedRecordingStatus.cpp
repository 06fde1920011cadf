/*
 * Prints recording statuses by name through a table lookup.
 */
#include "comms/ReceivedRecordingStatus.h"

#include "comms/EnumText.h"

namespace Dolby
{
namespace Comms
{

std::ostream& operator<< (std::ostream& stream, ReceivedRecordingStatus value)
{
    // Indexed by the enumerator's value, so the entries must stay in declaration order; COUNT has
    // an entry too, so it prints as a name.
    static const char* const names[] = {
        "OK",
        "REFUSED",
        "SUPERFLUOUS",
        "MASTER_NOT_LOADED",
        "MASTER_READ_ONLY",
        "FILE_CREATE_ERROR",
        "INCOMPATIBLE_CONFIG",
        "INVALID_PUNCH_POINT",
        "RENDERER_NOT_READY",
        "EXTERNAL_SYNC_NOT_ENGAGED",
        "COUNT",
    };
    return streamEnumName (stream, names, static_cast<std::uint32_t> (value));
}

} // namespace Comms
} // namespace Dolby
