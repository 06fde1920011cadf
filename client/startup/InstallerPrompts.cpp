/*
 * Turns the start-up check results into modal prompts shown through the alert window manager, each
 * with an accept action and an optional cancel action. showPromptsFor picks the prompts, and each
 * dialogue method passes its text and actions to showPrompt, which maps the button result back to
 * them. Declining the install prompt writes a suppression record into the shared state tree.
 * showPromptsFor reads that record before offering the install again, so the decline lasts as long
 * as the state does.
 */
#include "InstallerPrompts.h"

#include "StreamDeckPlugin.h"
#include "VexaUtilities.h"
#include "windows/AlertWindowManager.h"
#include "windows/WindowIDs.h"

InstallerPrompts::InstallerPrompts (AlertWindowManager& alertsToUse, juce::ValueTree state,
                                    std::function<juce::Component*()> mainWindowToUse)
    : alerts (alertsToUse)
    , stateTree (std::move (state))
    , mainWindow (std::move (mainWindowToUse))
{
}

void InstallerPrompts::showPromptsFor (const StartupChecks::Results& results)
{
    if (results.oldApplicationInstalled)
        showUninstallVexaDialogue();

    // Without the Stream Deck application neither the update nor the install prompt is offered,
    // whatever the plug-in results say.
    if (!results.streamDeckInstalled)
        return;

    // Only the install prompt consults the suppression record. An installed but incompatible
    // plug-in gets the update prompt on every start, because that prompt's cancel action is empty.
    if (results.streamDeckPluginInstalled)
    {
        if (!StreamDeckUtilities::isVersionCompatible (results.installedPluginVersion))
            showUpdateStreamDeckPluginDialogue();
    }
    else if (!isAlertSuppressed (stateTree, streamDeckInstallAlertName))
    {
        showInstallStreamDeckPluginDialogue();
    }
}

void InstallerPrompts::showUninstallVexaDialogue()
{
    showPrompt ("INCOMPATIBLE VEXA SOFTWARE DETECTED",
                "A new version of the VEXA Control application is now available. To continue and ensure ongoing "
                "compatibility, please uninstall the previous version and update to the latest version.",
                "UNINSTALL VEXA",
                [] { VexaUtilities::uninstallApplication (VexaUtilities::getEarlierApplicationBundle()); }, {});
}

void InstallerPrompts::showInstallStreamDeckPluginDialogue()
{
    // A ValueTree copy refers to the same underlying tree, so the cancel action writes into the
    // state this object holds. It is captured by value and mutable because suppressAlert takes a
    // non-const reference.
    auto state = stateTree;
    // The installer hook is copied when the prompt is requested, so the callback holds no pointer
    // to this object and a later change to installPlugin does not affect a prompt already showing.
    showPrompt (
        "INSTALL VEXA STREAM DECK PLUGIN?",
        "An VEXA Stream Deck plugin is available to install. Would you like to install it now?", "INSTALL PLUGIN",
        [install = installPlugin]
        {
            if (install)
                install (VEXA_STREAM_DECK_PLUGIN_INSTALLER_NAME);
        },
        [state]() mutable { suppressAlert (state, streamDeckInstallAlertName); });
}

void InstallerPrompts::showUpdateStreamDeckPluginDialogue()
{
    showPrompt ("STREAM DECK PLUGIN UPDATE REQUIRED",
                "Your current Stream Deck plugin is incompatible with this version of the VEXA Control Software. "
                "Click below to update to the latest version.",
                "UPDATE PLUGIN",
                [install = installPlugin]
                {
                    if (install)
                        install (VEXA_STREAM_DECK_PLUGIN_INSTALLER_NAME);
                },
                {});
}

void InstallerPrompts::showPrompt (const juce::String& title, const juce::String& message,
                                   const juce::String& acceptText, std::function<void()> onAccept,
                                   std::function<void()> onCancel)
{
    alerts.showAlertWindow (title, message, {{acceptText, true}, {"CANCEL", true}}, juce::MessageBoxIconType::NoIcon,
                            mainWindow ? mainWindow() : nullptr,
                            [onAccept, onCancel] (int result, juce::String)
                            {
                                // Result 1 runs the accept action and 0 the cancel action; any
                                // other result, or an empty action, runs nothing.
                                if (result == 1 && onAccept)
                                    onAccept();
                                else if (result == 0 && onCancel)
                                    onCancel();
                            });
}

bool InstallerPrompts::isAlertSuppressed (const juce::ValueTree& stateTree, const juce::String& name)
{
    // A missing AlertSuppression child gives an invalid tree with no children, so the answer is
    // false. A record without a Value counts as false.
    for (const auto& alert : stateTree.getChildWithName (UI::IDs::AlertSuppression))
        if (alert.hasType (UI::IDs::Alert) && alert.getProperty (UI::IDs::Name).toString() == name &&
            (bool) alert.getProperty (UI::IDs::Value, false))
            return true;

    return false;
}

void InstallerPrompts::suppressAlert (juce::ValueTree& stateTree, const juce::String& name)
{
    // When several records share the name, only the first is set to true, and isAlertSuppressed
    // then finds it.
    auto suppression = stateTree.getOrCreateChildWithName (UI::IDs::AlertSuppression, nullptr);

    for (auto alert : suppression)
    {
        if (alert.hasType (UI::IDs::Alert) && alert.getProperty (UI::IDs::Name).toString() == name)
        {
            alert.setProperty (UI::IDs::Value, true, nullptr);
            return;
        }
    }

    suppression.appendChild (juce::ValueTree (UI::IDs::Alert)
                                 .setProperty (UI::IDs::Name, name, nullptr)
                                 .setProperty (UI::IDs::Value, true, nullptr),
                             nullptr);
}
