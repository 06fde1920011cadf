#pragma once

#include "comms/LoggingDelegate.h"
#include "logging/Callback.h"

#include <condition_variable>
#include <mutex>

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

    /** The delegate lines go to; null once detached. */
    LoggingDelegate* GetDelegate();

    /** Stops passing lines on and waits until no call into the delegate runs on another thread, so
        the delegate may be freed afterwards. A call on this thread (a delegate that unregisters
        from inside its own LogMessage) is not waited for. */
    void Detach();

private:
    std::mutex mutex;
    std::condition_variable idle;
    LoggingDelegate* delegate;
    int callsRunning = 0;
};

/** Routes the library's lines to the delegate: installs a proxy as the framework's callback, makes
    "CALLBACK" the default output and WARN the default level. "Callback already registered." when a
    registration is in place. */
void RegisterLoggerCallback (LoggingDelegate* delegate);

/** Detaches the registered delegate once no other thread is inside its LogMessage; the proxy stays
    installed and drops what reaches it. Does nothing unless that delegate is the registered one, so
    a delegate may unregister itself early (in its own destructor, or from inside LogMessage) and
    the base destructor's second call is harmless. */
void UnregisterLoggerCallback (LoggingDelegate* delegate);

} // namespace Comms
} // namespace Dolby
