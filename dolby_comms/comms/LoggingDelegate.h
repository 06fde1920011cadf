#pragma once

#include "comms/LogLevel.h"

namespace Dolby
{
namespace Comms
{

/** Receives the library's log lines in the application. Constructing one registers it (there may
    be one at a time), destroying it unregisters it. */
class LoggingDelegate
{
public:
    LoggingDelegate();
    virtual ~LoggingDelegate();

    LoggingDelegate (const LoggingDelegate&) = delete;
    LoggingDelegate& operator= (const LoggingDelegate&) = delete;

    /** One line: "[" logger name "] " and the line's text. */
    virtual void LogMessage (LogLevel level, const char* text) = 0;

    /** Admits lines up to the level (0 to 4); other values are ignored. */
    void SetLoggerLevel (LogLevel level);
};

} // namespace Comms
} // namespace Dolby
