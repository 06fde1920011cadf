#pragma once

#include "comms/LogLevel.h"
#include "logging/Level.h"

namespace Dolby
{
namespace Comms_Logging
{

/** Maps the framework's levels onto the public levels of the logging delegate: ERROR to TRACE give 0
    to 4; FATAL, like any level without an entry, gives 0. */
class LogLevelMap
{
public:
    static Comms::LogLevel lookup (Level level);
};

} // namespace Comms_Logging
} // namespace Dolby
