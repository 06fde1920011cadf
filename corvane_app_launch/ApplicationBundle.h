#pragma once

#include <juce_core/juce_core.h>

namespace Corvane::AppLaunch
{
/** The application bundles of this platform: a folder "<Name>.app" that holds the executable
    "<Name>". The service's bundle sits inside the client's, the firmware updater's beside the
    service's. */
class ApplicationBundle
{
public:
    /** True when `folder` is a folder named "<Name>.app" holding a file "<Name>". */
    static bool isBundle (const juce::File& folder);

    /** The executable inside a bundle folder (whether or not it exists). */
    static juce::File getExecutable (const juce::File& bundle);

    /** The nearest folder named "*.app" that holds `file`, or an invalid File when none does. */
    static juce::File findEnclosingBundle (const juce::File& file);

    /** The bundle of the running program, or an invalid File when it does not run from one. */
    static juce::File getCurrentBundle();
};
} // namespace Corvane::AppLaunch
