#pragma once

#include <cstdint>

namespace Dolby
{
namespace Comms_Serialization
{

/** A block of raw bytes of known size, passed by value: written as is, or read into exactly. */
struct ReferencedData
{
    char* data = nullptr;
    std::uint32_t size = 0;
};

} // namespace Comms_Serialization
} // namespace Dolby
