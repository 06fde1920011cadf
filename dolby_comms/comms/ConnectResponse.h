#pragma once

#include <cstdint>
#include <ostream>

namespace Dolby
{
namespace Comms
{

/** Outcome of a connect and handshake: 0 to 6 arise in the client, 7 and 8 arrive in PROTOCOL_ERROR. */
enum class ConnectResponse : std::uint32_t
{
    UNDEFINED = 0,
    COMPLETED = 1,
    INVALID_STATE = 2,
    INVALID_ADDRESS = 3,
    CONNECT_FAILED = 4,
    CONNECT_TIMEOUT = 5,
    HANDSHAKE_FAILED = 6,
    ERROR_CLIENT_PROTOCOL_IS_TOO_NEW = 7,
    ERROR_CLIENT_PROTOCOL_IS_TOO_OLD = 8
};

/** Prints the value's name; nothing for a value outside the enumeration. */
std::ostream& operator<< (std::ostream& stream, ConnectResponse value);

} // namespace Comms
} // namespace Dolby
