#pragma once

#include <cstdint>
#include <ostream>

namespace Dolby
{
namespace Comms
{

/** Status of SUBSCRIBED and UPDATED for the Recording item; COUNT is never valid. */
enum class ReceivedRecordingStatus : std::uint32_t
{
    OK = 0,
    REFUSED = 1,
    SUPERFLUOUS = 2,
    MASTER_NOT_LOADED = 3,
    MASTER_READ_ONLY = 4,
    FILE_CREATE_ERROR = 5,
    INCOMPATIBLE_CONFIG = 6,
    INVALID_PUNCH_POINT = 7,
    RENDERER_NOT_READY = 8,
    EXTERNAL_SYNC_NOT_ENGAGED = 9,
    COUNT = 10
};

/** Prints the value's name; nothing for a value outside the enumeration. */
std::ostream& operator<< (std::ostream& stream, ReceivedRecordingStatus value);

} // namespace Comms
} // namespace Dolby
