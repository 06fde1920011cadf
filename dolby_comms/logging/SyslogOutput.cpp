#include "logging/SyslogOutput.h"

#include "logging/SystemLogger.h"

namespace Dolby
{
namespace Comms_Logging
{

// Buffers each line in the inherited string stream and, at the line's end, passes the whole text
// with its newline to the system log at the level saved when the line began.
void SyslogOutput::startLineSelf (Level level, long time, const char* loggerName)
{
    lineLevel = level;
    StrOutput::startLineSelf (level, time, loggerName);
}

void SyslogOutput::endLineSelf()
{
    stream() << '\n';
    SystemLogger::log (lineLevel, takeUnlocked());
}

} // namespace Comms_Logging
} // namespace Dolby
