/*
 * Gives each named level a label padded with spaces to six characters, so the text after the label
 * lines up for every level; NONE and any other value get the empty default.
 */
#include "logging/Level.h"

namespace Dolby
{
namespace Comms_Logging
{

const char* levelLabel (Level level)
{
    switch (level)
    {
        case FATAL:
            return "FATAL ";
        case ERROR:
            return "ERROR ";
        case WARN:
            return "WARN  ";
        case INFO:
            return "INFO  ";
        case DEBUG_LEVEL:
            return "DEBUG ";
        case TRACE:
            return "TRACE ";
        default:
            return "";
    }
}

} // namespace Comms_Logging
} // namespace Dolby
