#pragma once

#include <juce_graphics/juce_graphics.h>

namespace corvane::test
{
/** The folder where tests keep pictures for a look afterwards: CORVANE_TEST_ARTEFACTS when set,
    else "test-artefacts" in the working folder. */
class TestArtefacts
{
public:
    static juce::File getFolder();

    /** Writes the image as "<name>.png" into the folder; false (and a log line) on failure. */
    static bool writePng (const juce::Image& image, const juce::String& name);
};
} // namespace corvane::test
