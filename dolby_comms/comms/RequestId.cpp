/*
 * Prints a request id as Request(n); for example, id 7 prints Request(7).
 */
#include "comms/RequestId.h"

namespace Dolby
{
namespace Comms
{

std::ostream& operator<< (std::ostream& stream, const RequestId& request)
{
    return stream << "Request(" << request.Get() << ")";
}

} // namespace Comms
} // namespace Dolby
