/*
 * Prints AccessError values by name. streamEnumName is given a name table indexed by the enum's
 * numeric value.
 */
#include "comms/AccessError.h"

#include "comms/EnumText.h"

namespace Dolby
{
namespace Comms
{

std::ostream& operator<< (std::ostream& stream, AccessError value)
{
    // The order must match the enum's values 0 to 8, because the value is the index:
    // ERROR_ALREADY_TAKEN (5) prints names[5].
    static const char* const names[] = {
        "NONE",
        "ERROR_INVALID_ITEM_ID",
        "ERROR_INVALID_ITEM_INDEX",
        "WARN_ALREADY_ACQUIRED",
        "WARN_ACQUIRE_UNNECESSARY",
        "ERROR_ALREADY_TAKEN",
        "WARN_RELEASE_UNNECESSARY",
        "ERROR_NO_WRITE_ACCESS",
        "ERROR_NOT_SUBSCRIBED",
    };
    return streamEnumName (stream, names, static_cast<std::uint32_t> (value));
}

} // namespace Comms
} // namespace Dolby
