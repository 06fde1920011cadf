/*
 * Prints the general received status by name through the same table lookup.
 */
#include "comms/ReceivedStatus.h"

#include "comms/EnumText.h"

namespace Dolby
{
namespace Comms
{

std::ostream& operator<< (std::ostream& stream, ReceivedStatus value)
{
    // An entry's position in this table is the value that prints as that name.
    static const char* const names[] = {
        "OK",
        "REFUSED",
        "SUPERFLUOUS",
        "COUNT",
    };
    return streamEnumName (stream, names, static_cast<std::uint32_t> (value));
}

} // namespace Comms
} // namespace Dolby
