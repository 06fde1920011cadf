#pragma once

#include <cstdint>

namespace Dolby
{
namespace Comms_Logging
{

/** Severity of a log line. An entry admits a line when its own level is at least the line's level;
    level 0 admits nothing. The debugging level is not named DEBUG: JUCE's debug configuration
    defines that name as a macro (1) in the programs that include this, which would turn a line
    logged at it into a FATAL one. */
enum Level : std::int32_t
{
    NONE = 0,
    FATAL = 1,
    ERROR = 2,
    WARN = 3,
    INFO = 4,
    DEBUG_LEVEL = 5,
    TRACE = 6
};

/** The six-character label a line carries for its level, or an empty text for 0 and unknown levels. */
const char* levelLabel (Level level);

} // namespace Comms_Logging
} // namespace Dolby
