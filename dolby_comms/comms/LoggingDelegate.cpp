/*
 * Ties a delegate's lifetime to the registration and maps SetLoggerLevel's 0 to 4 onto the
 * framework's levels by adding two.
 */
#include "comms/LoggingDelegate.h"

#include "comms/LoggingCallbackProxy.h"
#include "logging/Configurator.h"

namespace Dolby
{
namespace Comms
{

LoggingDelegate::LoggingDelegate()
{
    RegisterLoggerCallback (this);
}

LoggingDelegate::~LoggingDelegate()
{
    UnregisterLoggerCallback (this);
}

void LoggingDelegate::SetLoggerLevel (LogLevel level)
{
    if (level >= 0 && level <= 4)
        Comms_Logging::Configurator::setDefaultLevel (static_cast<Comms_Logging::Level> (level + 2));
}

} // namespace Comms
} // namespace Dolby
