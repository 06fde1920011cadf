#pragma once

#include <juce_core/juce_core.h>

namespace corvane::test
{
/** The built CorvaneDeviceManager executable (inside its CorvaneDeviceManager.app folder). */
juce::File serviceProgram();

/** The built test host CorvaneServiceHost (inside its CorvaneServiceHost.app folder); a file that
    is empty when the build has no host. */
juce::File serviceHostProgram();
} // namespace corvane::test
