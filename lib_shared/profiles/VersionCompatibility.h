#pragma once

#include <juce_core/juce_core.h>

namespace shared::version
{
/** True when the dotted `version` reaches `minimum`: compared number by number over the
    minimum's parts (1.3.5 >= 1.1.1; 1.1 does not reach 1.1.0; 1.1.0.7 reaches 1.1.0). Any version
    reaches an empty minimum; an empty version reaches nothing else. */
bool isCompatible (juce::StringRef version, juce::StringRef minimum);
} // namespace shared::version
