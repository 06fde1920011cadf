/*
 * Converts a level through a table built once on first call; a level missing from it, such as
 * NONE, yields delegate level 0.
 */
#include "logging/LogLevelMap.h"

#include <map>

namespace Dolby
{
namespace Comms_Logging
{

Comms::LogLevel LogLevelMap::lookup (Level level)
{
    static const std::map<Level, Comms::LogLevel> levels{
        {ERROR, Comms::LogLevel (0)},       {WARN, Comms::LogLevel (1)},  {INFO, Comms::LogLevel (2)},
        {DEBUG_LEVEL, Comms::LogLevel (3)}, {TRACE, Comms::LogLevel (4)},
    };
    const auto found = levels.find (level);
    return found != levels.end() ? found->second : Comms::LogLevel (0);
}

} // namespace Comms_Logging
} // namespace Dolby
