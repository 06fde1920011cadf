/*
 * Prints a holder for logs: -1 as ANY, 0 as UNASSIGNED and 7 as CLIENT_ID:7.
 */
#include "comms/ServerWriteAccess.h"

namespace Dolby
{
namespace Comms
{

std::ostream& operator<< (std::ostream& stream, const ServerWriteAccess& access)
{
    if (access.IsAny())
        return stream << "ANY";
    if (access.IsUnassigned())
        return stream << "UNASSIGNED";
    return stream << "CLIENT_ID:" << access.Get();
}

} // namespace Comms
} // namespace Dolby
