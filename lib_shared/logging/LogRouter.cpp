#include "logging/LogRouter.h"

namespace shared
{
LogRouter& LogRouter::get()
{
    // Never destroyed: threads may log until the process ends, and JUCE must not be left with a
    // current logger that has gone.
    static auto* router = new LogRouter();
    return *router;
}

void LogRouter::install()
{
    static const bool installed = []
    {
        juce::Logger::setCurrentLogger (&get());
        return true;
    }();
    juce::ignoreUnused (installed);
}

void LogRouter::add (Destination& destination)
{
    install();
    auto& router = get();
    const juce::ScopedLock sl (router.lock);
    router.destinations.add (&destination);
}

void LogRouter::remove (Destination& destination)
{
    auto& router = get();
    const juce::ScopedLock sl (router.lock);
    router.destinations.removeAllInstancesOf (&destination);
}

void LogRouter::logMessage (const juce::String& message)
{
    const juce::ScopedLock sl (lock);

    if (destinations.isEmpty())
        juce::Logger::outputDebugString (message);
    else
        destinations.getLast()->logMessage (message);
}
} // namespace shared
