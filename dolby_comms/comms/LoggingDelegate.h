#pragma once

#include "comms/LogLevel.h"

namespace Dolby
{
namespace Comms
{

/** Receives the library's log lines in the application. Constructing one registers it (there may
    be one at a time), destroying it unregisters it.

    LogMessage runs on whichever thread logs. Unregistering waits until no call of LogMessage runs
    on another thread, and may be done from inside LogMessage. The base destructor runs after a
    derived class's members are gone, so a delegate whose LogMessage uses members of its own calls
    UnregisterLoggerCallback (this) first thing in its destructor. */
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
