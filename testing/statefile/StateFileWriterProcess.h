#pragma once

#include <juce_core/juce_core.h>

namespace corvane::test
{
/** The test program that updates the state file from another process (see
    StateFileWriterMain.cpp). */
juce::File getStateFileWriterExecutable();
} // namespace corvane::test
