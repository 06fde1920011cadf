#pragma once

#include <cstdint>

namespace Dolby
{
namespace Comms
{

/** Level of a line passed to a LoggingDelegate: n stands for the logging framework's level n + 2
    (0 ERROR, 1 WARN, 2 INFO, 3 DEBUG, 4 TRACE). */
enum LogLevel : std::int32_t
{
};

} // namespace Comms
} // namespace Dolby
