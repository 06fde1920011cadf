/*
 * Recognises bundles only by folder name and by the presence of the executable named after the
 * folder, and walks up from a file to the nearest folder with a bundle name.
 */
#include "ApplicationBundle.h"

#include <cstring>

namespace Corvane::AppLaunch
{
namespace
{
constexpr const char* bundleExtension = ".app";

bool hasBundleName (const juce::File& folder)
{
    const auto name = folder.getFileName();
    // The length test rejects a folder named only ".app", which would give an empty executable
    // name.
    return name.endsWith (bundleExtension) && name.length() > (int) std::strlen (bundleExtension);
}
} // namespace

bool ApplicationBundle::isBundle (const juce::File& folder)
{
    return folder != juce::File() && folder.isDirectory() && hasBundleName (folder) &&
           getExecutable (folder).existsAsFile();
}

juce::File ApplicationBundle::getExecutable (const juce::File& bundle)
{
    // "Foo.app" drops its four extension characters, giving the child "Foo".
    return bundle.getChildFile (bundle.getFileName().dropLastCharacters ((int) std::strlen (bundleExtension)));
}

juce::File ApplicationBundle::findEnclosingBundle (const juce::File& file)
{
    for (auto folder = file.getParentDirectory(); folder != juce::File() && !folder.isRoot();
         folder = folder.getParentDirectory())
    {
        if (hasBundleName (folder))
            return folder;
    }

    return {};
}

juce::File ApplicationBundle::getCurrentBundle()
{
    return findEnclosingBundle (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
}
} // namespace Corvane::AppLaunch
