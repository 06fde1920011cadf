/*
 * Logs that USB matching event streams are unsupported and returns false.
 */
#include "XpcService.h"

#include <juce_core/juce_core.h>

namespace Corvane::AppLaunch
{
bool registerXpcService()
{
    juce::Logger::writeToLog ("USB matching event streams are not supported on this platform");
    return false;
}
} // namespace Corvane::AppLaunch
