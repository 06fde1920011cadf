#pragma once

#include <cstdint>
#include <ostream>

namespace Dolby
{
namespace Comms
{

/** Why a request on an item failed, carried by ACCESS_ERROR. */
enum class AccessError : std::uint32_t
{
    NONE = 0,
    ERROR_INVALID_ITEM_ID = 1,
    ERROR_INVALID_ITEM_INDEX = 2,
    WARN_ALREADY_ACQUIRED = 3,
    WARN_ACQUIRE_UNNECESSARY = 4,
    ERROR_ALREADY_TAKEN = 5,
    WARN_RELEASE_UNNECESSARY = 6,
    ERROR_NO_WRITE_ACCESS = 7,
    ERROR_NOT_SUBSCRIBED = 8
};

/** Prints the value's name; nothing for a value outside the enumeration. */
std::ostream& operator<< (std::ostream& stream, AccessError value);

} // namespace Comms
} // namespace Dolby
