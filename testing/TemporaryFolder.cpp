#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace corvane::test
{
juce::File createTemporaryFolder (const juce::String& prefix)
{
    // mkdtemp creates the folder atomically, so two processes can never be handed the same one.
    const auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile (prefix + "-XXXXXX")
                             .getFullPathName()
                             .toStdString();
    std::vector<char> path (pattern.begin(), pattern.end());
    path.push_back ('\0');

    if (::mkdtemp (path.data()) == nullptr)
    {
        ADD_FAILURE() << "cannot create a temporary folder from " << pattern;
        return {};
    }

    return juce::File (juce::String (path.data()));
}
} // namespace corvane::test
