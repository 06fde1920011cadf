/*
 * Searches application folders for "X.app" bundle folders under one shared millisecond deadline.
 * getApplicationFolders reads the list from the environment, findBundles walks each existing
 * folder, and isInstalled matches the bundle names against some text.
 */
#include "AppFinder.h"

namespace
{
constexpr int maxDepth = 2;

bool isBundleName (const juce::File& folder)
{
    // The length check rejects a folder named just ".app".
    return folder.getFileName().endsWithIgnoreCase (".app") && folder.getFileName().length() > 4;
}

void walk (const juce::File& folder, int depth, juce::uint32 deadline, juce::Array<juce::File>& found)
{
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findDirectories))
    {
        // The deadline is checked for each entry, so a search can stop partway through a folder
        // while keeping what it has found.
        if (juce::Time::getMillisecondCounter() >= deadline)
            return;

        const auto& child = entry.getFile();

        if (child.isSymbolicLink())
            continue;

        // A bundle is recorded and never entered. Other folders are entered only below maxDepth,
        // so a root's grandchild folders are checked but never walked.
        if (isBundleName (child))
            found.add (child);
        else if (depth < maxDepth)
            walk (child, depth + 1, deadline, found);
    }
}
} // namespace

juce::Array<juce::File> AppFinder::getApplicationFolders()
{
    const auto setting = juce::SystemStats::getEnvironmentVariable (foldersVariable, {});
    juce::Array<juce::File> folders;

    // Relative or empty entries are dropped, so a setting with no absolute path falls back just as
    // an unset one does.
    for (const auto& path : juce::StringArray::fromTokens (setting, ":", ""))
        if (juce::File::isAbsolutePath (path))
            folders.add (juce::File (path));

    if (folders.isEmpty())
        folders = {juce::File ("/opt"), juce::File ("~/Applications")};

    return folders;
}

juce::Array<juce::File> AppFinder::findBundles (const juce::Array<juce::File>& folders, int timeLimitMs)
{
    // A negative limit counts as 0, which puts the deadline at now, so no folder is walked.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeLimitMs);
    juce::Array<juce::File> found;

    for (const auto& folder : folders)
        if (folder.isDirectory() && juce::Time::getMillisecondCounter() < deadline)
            walk (folder, 1, deadline, found);

    return found;
}

bool AppFinder::isInstalled (const juce::String& text, const juce::Array<juce::File>& folders, int timeLimitMs)
{
    for (const auto& bundle : findBundles (folders, timeLimitMs))
        if (bundle.getFileName().containsIgnoreCase (text))
            return true;

    return false;
}
