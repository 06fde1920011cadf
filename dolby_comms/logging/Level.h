#pragma once

#include <cstdint>

namespace Dolby
{
namespace Comms_Logging
{

// JUCE's debug configuration defines DEBUG as a macro in the programs that include this: the level of
// that name is declared with the macro set aside.
#pragma push_macro("DEBUG")
#undef DEBUG

/** Severity of a log line. An entry admits a line when its own level is at least the line's level;
    level 0 admits nothing. */
enum Level : std::int32_t
{
    NONE = 0,
    FATAL = 1,
    ERROR = 2,
    WARN = 3,
    INFO = 4,
    DEBUG = 5,
    TRACE = 6
};

#pragma pop_macro("DEBUG")

/** The six-character label a line carries for its level, or an empty text for 0 and unknown levels. */
const char* levelLabel (Level level);

} // namespace Comms_Logging
} // namespace Dolby
