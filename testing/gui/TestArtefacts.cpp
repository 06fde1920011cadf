/*
 * Chooses the folder where tests leave pictures, and writes PNG files into it.
 */
#include "TestArtefacts.h"

namespace corvane::test
{
juce::File TestArtefacts::getFolder()
{
    const auto configured = juce::SystemStats::getEnvironmentVariable ("CORVANE_TEST_ARTEFACTS", {});

    // A relative or unset variable is ignored, falling back to "test-artefacts" under the working
    // folder.
    if (configured.isNotEmpty() && juce::File::isAbsolutePath (configured))
        return juce::File (configured);

    return juce::File::getCurrentWorkingDirectory().getChildFile ("test-artefacts");
}

bool TestArtefacts::writePng (const juce::Image& image, const juce::String& name)
{
    const auto folder = getFolder();
    // The name is made legal for a file first, so a test name with slashes still gives one file in
    // the folder.
    const auto file = folder.getChildFile (juce::File::createLegalFileName (name) + ".png");
    juce::MemoryOutputStream bytes;

    // The folder is created if missing. The image is encoded in memory first, so a failed encoding
    // leaves any earlier file untouched.
    if (folder.createDirectory().wasOk() && juce::PNGImageFormat().writeImageToStream (image, bytes) &&
        file.replaceWithData (bytes.getData(), bytes.getDataSize()))
        return true;

    juce::Logger::writeToLog ("Could not write the picture " + file.getFullPathName());
    return false;
}
} // namespace corvane::test
