/*
 * Maps a log level to a syslog priority and logs the text at that priority.
 */
#include "logging/SystemLogger.h"

#include <syslog.h>

namespace Dolby
{
namespace Comms_Logging
{

void SystemLogger::log (Level level, const std::string& text)
{
    int priority = LOG_DEBUG;
    switch (level)
    {
        case NONE:
            // NONE logs nothing at all.
            return;
        case FATAL:
            priority = LOG_CRIT;
            break;
        case ERROR:
            priority = LOG_ERR;
            break;
        case WARN:
            priority = LOG_WARNING;
            break;
        case INFO:
            priority = LOG_INFO;
            break;
        default:
            // Every level not listed above goes to LOG_DEBUG.
            priority = LOG_DEBUG;
            break;
    }
    // The text goes through "%s", so a '%' in it is printed as is and never read as a format.
    syslog (priority, "%s", text.c_str());
}

} // namespace Comms_Logging
} // namespace Dolby
