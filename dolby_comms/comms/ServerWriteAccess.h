#pragma once

#include "comms/ClientId.h"

#include <cstdint>
#include <ostream>

namespace Dolby
{
namespace Comms
{

/** Who holds one channel, as the server records it: ANY (-1) every client may write, UNASSIGNED (0)
    nobody holds it, any other value the id of the holding client. */
class ServerWriteAccess
{
public:
    static constexpr std::int32_t ANY = -1;
    static constexpr std::int32_t UNASSIGNED = 0;

    ServerWriteAccess() = default;
    explicit ServerWriteAccess (std::int32_t holder)
        : value (holder)
    {
    }
    explicit ServerWriteAccess (ClientId client)
        : value (static_cast<std::int32_t> (client.Get()))
    {
    }

    std::int32_t Get() const { return value; }
    bool IsAny() const { return value == ANY; }
    bool IsUnassigned() const { return value == UNASSIGNED; }
    bool IsHeldBy (ClientId client) const { return value > 0 && static_cast<std::uint32_t> (value) == client.Get(); }
    bool operator== (const ServerWriteAccess& other) const { return value == other.value; }
    bool operator!= (const ServerWriteAccess& other) const { return value != other.value; }

private:
    std::int32_t value = UNASSIGNED;
};

/** "ANY", "UNASSIGNED" or "CLIENT_ID:" and the id. */
std::ostream& operator<< (std::ostream& stream, const ServerWriteAccess& access);

} // namespace Comms
} // namespace Dolby
