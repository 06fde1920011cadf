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
LoggingCallbackProxy*& registration()
{
    static LoggingCallbackProxy* proxy = nullptr;
    return proxy;
}
} // namespace

LoggingCallbackProxy::LoggingCallbackProxy (LoggingDelegate* initialDelegate)
    : delegate (initialDelegate)
{
}

void LoggingCallbackProxy::log (Comms_Logging::Level level, long, const char* loggerName, const char* text)
{
    LoggingDelegate* target = delegate.load();
    if (level == Comms_Logging::NONE || target == nullptr)
        return;
    const std::string line = std::string ("[") + loggerName + "] " + text;
    target->LogMessage (Comms_Logging::LogLevelMap::lookup (level), line.c_str());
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

void UnregisterLoggerCallback (LoggingDelegate*)
{
    if (registration() != nullptr)
        registration()->SetDelegate (nullptr);
    registration() = nullptr;
}

} // namespace Comms
} // namespace Dolby
