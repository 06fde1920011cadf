#pragma once

#include <cstdint>
#include <ostream>

namespace Dolby
{
namespace Comms
{

/** Status of SUBSCRIBED and UPDATED; COUNT is the number of real values and never valid. */
enum class ReceivedStatus : std::uint32_t
{
    OK = 0,
    REFUSED = 1,
    SUPERFLUOUS = 2,
    COUNT = 3
};

/** Prints the value's name; nothing for a value outside the enumeration. */
std::ostream& operator<< (std::ostream& stream, ReceivedStatus value);

} // namespace Comms
} // namespace Dolby
