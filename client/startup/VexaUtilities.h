#pragma once

#include <juce_core/juce_core.h>

/** What the client needs about the earlier, separate control application that it replaces:
    whether it is installed, and its removal. Bundles are "<Name>.app" folders in the
    application folders (AppFinder). */
class VexaUtilities
{
public:
    /** The earlier application's name and bundle name. */
    static constexpr const char* earlierApplicationName = "Vexa";
    static constexpr const char* earlierApplicationBundleName = "Vexa.app";

    /** Whether a bundle "<name>.app" (its name compared ignoring case, its path holding the name
        as written) lies in one of the folders, searched within the time limit. */
    static bool isAppInstalled (const juce::String& name);
    static bool isAppInstalled (const juce::String& name, const juce::Array<juce::File>& folders, int timeLimitMs);

    /** "Vexa.app" directly in the first application folder. */
    static juce::File getEarlierApplicationBundle();

    /** Deletes the bundle and logs the outcome. Only a real ".app" folder directly inside one of
        the application folders is deleted, without following links; anything else is logged as
        not found and left alone. */
    static void uninstallApplication (const juce::File& bundle);
    static void uninstallApplication (const juce::File& bundle, const juce::Array<juce::File>& folders);

private:
    static bool isRemovableBundle (const juce::File& bundle, const juce::Array<juce::File>& folders);
};
