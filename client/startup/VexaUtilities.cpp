/*
 * Finds and removes the earlier application by looking at bundles in the application folders
 * AppFinder reports. The one-argument forms fill in AppFinder's folders and time limit and pass
 * them to the forms that hold the logic.
 */
#include "VexaUtilities.h"

#include "platform/AppFinder.h"

bool VexaUtilities::isAppInstalled (const juce::String& name)
{
    return isAppInstalled (name, AppFinder::getApplicationFolders(), AppFinder::defaultTimeLimitMs);
}

bool VexaUtilities::isAppInstalled (const juce::String& name, const juce::Array<juce::File>& folders, int timeLimitMs)
{
    if (name.isEmpty())
        return false;

    // The file name must equal name plus ".app" ignoring case, but the full path must contain the
    // name exactly as written. For the name "Vexa", "/Applications/VEXA.app" passes the first test
    // and fails the second.
    for (const auto& bundle : AppFinder::findBundles (folders, timeLimitMs))
        if (bundle.getFileName().equalsIgnoreCase (name + ".app") && bundle.getFullPathName().contains (name))
            return true;

    return false;
}

juce::File VexaUtilities::getEarlierApplicationBundle()
{
    const auto folders = AppFinder::getApplicationFolders();
    return folders.isEmpty() ? juce::File() : folders.getFirst().getChildFile (earlierApplicationBundleName);
}

void VexaUtilities::uninstallApplication (const juce::File& bundle)
{
    uninstallApplication (bundle, AppFinder::getApplicationFolders());
}

void VexaUtilities::uninstallApplication (const juce::File& bundle, const juce::Array<juce::File>& folders)
{
    const auto path = bundle.getFullPathName();

    if (!isRemovableBundle (bundle, folders))
    {
        juce::Logger::writeToLog (path + " not found during uninstall process");
        return;
    }

    if (bundle.deleteRecursively (false))
        juce::Logger::writeToLog ("Successfully uninstalled application: " + path);
    else
        juce::Logger::writeToLog ("Failed to uninstall application: " + path);
}

bool VexaUtilities::isRemovableBundle (const juce::File& bundle, const juce::Array<juce::File>& folders)
{
    // A link is never followed: deleting through it would remove whatever it points at.
    if (bundle == juce::File() || bundle.isSymbolicLink() || !bundle.isDirectory())
        return false;

    const auto name = bundle.getFileName();

    // The length test refuses a folder named only ".app".
    if (!name.endsWithIgnoreCase (".app") || name.length() <= 4)
        return false;

    // The bundle's parent must be one of the folders itself, so a bundle nested deeper is refused,
    // and empty entries in the list match nothing.
    for (const auto& folder : folders)
        if (folder != juce::File() && bundle.getParentDirectory() == folder)
            return true;

    return false;
}
