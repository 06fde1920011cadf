#pragma once

#include <cstdint>
#include <ostream>

namespace Dolby
{
namespace Comms
{

/** The number the server gives a connected client, from 1; 0 means unset. */
class ClientId
{
public:
    ClientId() = default;
    explicit ClientId (std::uint32_t value)
        : id (value)
    {
    }

    bool IsSet() const { return id != 0; }
    std::uint32_t Get() const { return id; }
    bool operator== (const ClientId& other) const { return id == other.id; }
    bool operator!= (const ClientId& other) const { return id != other.id; }
    bool operator<(const ClientId& other) const { return id < other.id; }

private:
    std::uint32_t id = 0;
};

/** "ID(" the number ")". */
std::ostream& operator<< (std::ostream& stream, const ClientId& client);

} // namespace Comms
} // namespace Dolby
