/*
 * Connects the logging framework to an application delegate. RegisterLoggerCallback hands the
 * framework a proxy that it now owns and keeps a raw pointer to it in a function-local static. log
 * forwards each line to the delegate, and Detach clears the delegate and then waits on a condition
 * variable until the count of running calls drains. The count and a thread-local marker let a
 * delegate unregister from inside its own LogMessage without waiting on itself. The proxy stays
 * installed with a null delegate, so later lines are dropped.
 */
#include "comms/LoggingCallbackProxy.h"

#include "logging/Configurator.h"
#include "logging/LogLevelMap.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace Dolby
{
namespace Comms
{

namespace
{
// The single registered proxy, or null when none is registered; the framework owns the object this
// points to.
LoggingCallbackProxy*& registration()
{
    static LoggingCallbackProxy* proxy = nullptr;
    return proxy;
}

/** The proxy whose delegate this thread is calling, so that Detach from inside the call does not
    wait for itself. */
thread_local const LoggingCallbackProxy* proxyCalledOnThisThread = nullptr;
} // namespace

LoggingCallbackProxy::LoggingCallbackProxy (LoggingDelegate* initialDelegate)
    : delegate (initialDelegate)
{
}

void LoggingCallbackProxy::log (Comms_Logging::Level level, long, const char* loggerName, const char* text)
{
    if (level == Comms_Logging::NONE)
        return;
    LoggingDelegate* target = nullptr;
    {
        // The delegate is copied and the count raised under one lock, so a Detach either sees this
        // call in callsRunning or has already nulled the delegate before this read.
        std::lock_guard<std::mutex> lock (mutex);
        target = delegate;
        if (target == nullptr)
            return;
        ++callsRunning;
    }

    // Ends the call's count however LogMessage leaves, so a Detach waiting for it always wakes.
    struct CallScope
    {
        LoggingCallbackProxy& proxy;
        // Saved so that a nested log from inside the delegate puts the outer proxy back when it
        // ends.
        const LoggingCallbackProxy* outer = proxyCalledOnThisThread;
        explicit CallScope (LoggingCallbackProxy& p)
            : proxy (p)
        {
            proxyCalledOnThisThread = &proxy;
        }
        ~CallScope()
        {
            proxyCalledOnThisThread = outer;
            std::lock_guard<std::mutex> lock (proxy.mutex);
            --proxy.callsRunning;
            proxy.idle.notify_all();
        }
    } scope (*this);

    const std::string line = std::string ("[") + loggerName + "] " + text;
    target->LogMessage (Comms_Logging::LogLevelMap::lookup (level), line.c_str());
}

LoggingDelegate* LoggingCallbackProxy::GetDelegate()
{
    std::lock_guard<std::mutex> lock (mutex);
    return delegate;
}

void LoggingCallbackProxy::Detach()
{
    std::unique_lock<std::mutex> lock (mutex);
    delegate = nullptr;
    // A Detach from inside this proxy's own LogMessage is itself one running call, so waiting for
    // zero would never end.
    const int ownCalls = proxyCalledOnThisThread == this ? 1 : 0;
    idle.wait (lock, [&] { return callsRunning <= ownCalls; });
}

void RegisterLoggerCallback (LoggingDelegate* delegate)
{
    if (registration() != nullptr)
        throw std::runtime_error ("Callback already registered.");
    auto proxy = std::make_unique<LoggingCallbackProxy> (delegate);
    LoggingCallbackProxy* installed = proxy.get();
    Comms_Logging::Configurator::setCallback (std::move (proxy));
    Comms_Logging::Configurator::setDefaultOutput ("CALLBACK");
    Comms_Logging::Configurator::setDefaultLevel (Comms_Logging::WARN);
    registration() = installed;
}

void UnregisterLoggerCallback (LoggingDelegate* delegate)
{
    // A stale or foreign delegate leaves the registration untouched, which makes the base
    // destructor's second call a no-op.
    LoggingCallbackProxy* proxy = registration();
    if (proxy == nullptr || proxy->GetDelegate() != delegate)
        return;
    registration() = nullptr;
    proxy->Detach();
}

} // namespace Comms
} // namespace Dolby
