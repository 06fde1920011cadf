/*
 * Answers every request for a per-device launch agent by logging the device name and returning
 * false; the other arguments go unused.
 */
#include "LaunchCtl.h"

namespace Corvane::AppLaunch
{
bool LaunchCtl::configureLaunchAgentForDevice (const juce::String& ioProviderClass, juce::String deviceName,
                                               int productId)
{
    juce::ignoreUnused (ioProviderClass, productId);
    juce::Logger::writeToLog ("Launch agents are not supported on this platform; none configured for " + deviceName);
    return false;
}
} // namespace Corvane::AppLaunch
