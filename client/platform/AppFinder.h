#pragma once

#include <juce_core/juce_core.h>

/** Finds installed application bundles ("<Name>.app" folders) in the application folders: each
    folder itself and the folders inside it, so two levels deep, without following links, without
    entering a bundle and within a time bound. No child process is started. */
class AppFinder
{
public:
    /** The setting that lists the application folders, separated by colons. */
    static constexpr const char* foldersVariable = "CORVANE_APPLICATION_DIRS";

    /** How long one search may take before it stops with what it has found. */
    static constexpr int defaultTimeLimitMs = 300;

    /** The folders of the setting, or "/opt" and "~/Applications" when it is unset or empty. */
    static juce::Array<juce::File> getApplicationFolders();

    /** The bundles found in `folders`, in the order of the walk. */
    static juce::Array<juce::File> findBundles (const juce::Array<juce::File>& folders,
                                                int timeLimitMs = defaultTimeLimitMs);

    /** Whether a bundle whose name contains `text` (in any letter case) is installed. */
    static bool isInstalled (const juce::String& text, const juce::Array<juce::File>& folders = getApplicationFolders(),
                             int timeLimitMs = defaultTimeLimitMs);
};
