#pragma once

#include "logging/StrOutput.h"

namespace Dolby
{
namespace Comms_Logging
{

/** The output "SYSLOG": collects each line and hands it to the system log when the line ends. */
class SyslogOutput : public StrOutput
{
protected:
    void startLineSelf (Level level, long time, const char* loggerName) override;
    void endLineSelf() override;

private:
    Level lineLevel = NONE;
};

} // namespace Comms_Logging
} // namespace Dolby
