#pragma once

#include <cstdint>

namespace Dolby
{
namespace Comms_Serialization
{

/** Byte order of a binary archive: 1 is little-endian, every other value big-endian. */
enum Endianness : std::int32_t
{
    LITTLE_ENDIAN_ORDER = 1,
    BIG_ENDIAN_ORDER = 2
};

} // namespace Comms_Serialization
} // namespace Dolby
