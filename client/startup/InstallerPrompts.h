#pragma once

#include "StartupChecks.h"
#include "StreamDeckUtilities.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AlertWindowManager;

/** The prompts that follow the start-up checks: uninstall the earlier application, install the
    Stream Deck plug-in, or update an incompatible one; and the record in the state tree that
    keeps the install prompt away once the user declined it. Message thread. */
class InstallerPrompts
{
public:
    /** The suppression record's name. */
    static constexpr const char* streamDeckInstallAlertName = "StreamDeckInstallAlert";

    /** `stateTree` is the whole state file's tree (its `AlertSuppression` child is read and
        written); `mainWindow` places the prompts and may give null. */
    InstallerPrompts (AlertWindowManager& alerts, juce::ValueTree stateTree,
                      std::function<juce::Component*()> mainWindow);

    /** Requests the prompts the results call for, in order: uninstall, then update or install. */
    void showPromptsFor (const StartupChecks::Results& results);

    void showUninstallVexaDialogue();
    void showInstallStreamDeckPluginDialogue();
    void showUpdateStreamDeckPluginDialogue();

    /** Whether an `Alert` child of the tree's `AlertSuppression` with that `Name` has a true
        `Value` (any of them, should the file hold several). */
    static bool isAlertSuppressed (const juce::ValueTree& stateTree, const juce::String& name);

    /** Sets the `Value` of the `Alert` with that `Name` to true, adding the record (and
        `AlertSuppression`) when missing. */
    static void suppressAlert (juce::ValueTree& stateTree, const juce::String& name);

    /** Opens the plug-in installer; replaceable (tests record the call). */
    std::function<void (const juce::String&)> installPlugin = [] (const juce::String& installerName)
    { StreamDeckUtilities::installPlugin (installerName); };

private:
    void showPrompt (const juce::String& title, const juce::String& message, const juce::String& acceptText,
                     std::function<void()> onAccept, std::function<void()> onCancel);

    AlertWindowManager& alerts;
    juce::ValueTree stateTree;
    std::function<juce::Component*()> mainWindow;

    JUCE_DECLARE_NON_COPYABLE (InstallerPrompts)
};
