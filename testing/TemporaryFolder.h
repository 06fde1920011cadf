#pragma once

#include <juce_core/juce_core.h>

namespace corvane::test
{
/** Creates a new, empty folder in the temporary directory whose name starts with the prefix and
    is unique across processes (tests of several executables run at once), and returns it. The
    caller deletes it. */
juce::File createTemporaryFolder (const juce::String& prefix);
} // namespace corvane::test
