#pragma once

#include <juce_core/juce_core.h>

namespace Corvane::AppLaunch
{
/** Per-device launch agents, a mechanism this platform does not have. Kept so that callers of
    the desktop programs build unchanged; it only reports that it is unsupported. */
class LaunchCtl
{
public:
    /** Logs that launch agents are not supported here and changes nothing. Returns false. */
    static bool configureLaunchAgentForDevice (const juce::String& ioProviderClass, juce::String deviceName,
                                               int productId);
};

} // namespace Corvane::AppLaunch
