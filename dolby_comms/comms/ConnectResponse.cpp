/*
 * Prints a ConnectResponse by name from a table in enumerator order: HANDSHAKE_FAILED (6) prints
 * its name, and any value past 8 prints nothing.
 */
#include "comms/ConnectResponse.h"

#include "comms/EnumText.h"

namespace Dolby
{
namespace Comms
{

std::ostream& operator<< (std::ostream& stream, ConnectResponse value)
{
    static const char* const names[] = {
        "UNDEFINED",
        "COMPLETED",
        "INVALID_STATE",
        "INVALID_ADDRESS",
        "CONNECT_FAILED",
        "CONNECT_TIMEOUT",
        "HANDSHAKE_FAILED",
        "ERROR_CLIENT_PROTOCOL_IS_TOO_NEW",
        "ERROR_CLIENT_PROTOCOL_IS_TOO_OLD",
    };
    return streamEnumName (stream, names, static_cast<std::uint32_t> (value));
}

} // namespace Comms
} // namespace Dolby
