#pragma once

#include "comms/LoggingDelegate.h"
#include "logging/Callback.h"

#include <atomic>

namespace Dolby
{
namespace Comms
{

/** The logging framework's callback that passes lines on to the registered LoggingDelegate. */
class LoggingCallbackProxy : public Comms_Logging::Callback
{
public:
    explicit LoggingCallbackProxy (LoggingDelegate* delegate);

    /** Drops the line for level 0 or without a delegate; otherwise passes "[name] text" on with the
        mapped LogLevel. The time is not passed on. */
    void log (Comms_Logging::Level level, long time, const char* loggerName, const char* text) override;

    void SetDelegate (LoggingDelegate* newDelegate) { delegate = newDelegate; }

private:
    std::atomic<LoggingDelegate*> delegate;
};

/** Routes the library's lines to the delegate: installs a proxy as the framework's callback, makes
    "CALLBACK" the default output and WARN the default level. "Callback already registered." when a
    registration is in place. */
void RegisterLoggerCallback (LoggingDelegate* delegate);

/** Detaches the registered delegate; the proxy stays installed and drops what reaches it. */
void UnregisterLoggerCallback (LoggingDelegate* delegate);

} // namespace Comms
} // namespace Dolby
