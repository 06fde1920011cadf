/*
 * Prints a ClientId for logs, so the number 7 prints as ID(7).
 */
#include "comms/ClientId.h"

namespace Dolby
{
namespace Comms
{

std::ostream& operator<< (std::ostream& stream, const ClientId& client)
{
    return stream << "ID(" << client.Get() << ")";
}

} // namespace Comms
} // namespace Dolby
