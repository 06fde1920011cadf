#pragma once

#include <cstdint>
#include <string>

namespace Dolby
{
namespace Comms_Connection
{

/** Target or peer of a connection: a host name or dotted IPv4 address, and a TCP port. */
struct Address
{
    std::string host;
    std::int32_t port = 0;
};

} // namespace Comms_Connection
} // namespace Dolby
