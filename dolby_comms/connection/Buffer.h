#pragma once

#include <cstdint>

namespace Dolby
{
namespace Comms_Connection
{

/** A read-only view of bytes; one handed to a callback is valid only during that call. */
struct Buffer
{
    const char* data = nullptr;
    std::uint64_t size = 0;
};

} // namespace Comms_Connection
} // namespace Dolby
