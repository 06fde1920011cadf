// The profiles panel's questions to the user: what happens to unsaved changes before a switch, a
// new profile or the client's quit, and the name of a new profile.

#include "ProfilesPanel.h"

namespace
{
// "studio" becomes "STUDIO"; empty text becomes the default name, but text of spaces only is kept.
juce::String nameOrDefault (const juce::String& text)
{
    const auto name = text.toUpperCase();
    return name.isEmpty() ? juce::String (ProfilesPanel::defaultProfileName) : name;
}

juce::String unsavedTitle (const juce::String& activeName)
{
    return "'" + activeName + "' currently has some unsaved changes";
}
} // namespace

// Needs an active profile; selectProfile calls this only when one exists and is edited.
void ProfilesPanel::showSwitchDialog (int clickedKey, const juce::String& clickedName)
{
    const auto activeName = activeProfile->getProfileName();
    juce::Component::SafePointer<ProfilesPanel> panel (this);
    // SafePointers are used because the dialog answers later, by which time setModel may have
    // destroyed the panel or the tile.
    juce::Component::SafePointer<ProfileComponent> previouslyActive (activeProfile);

    // Saving to a new profile is disabled while the list is full. Result 1 saves and switches, 2
    // saves under a new name and switches, 3 switches without saving, and anything else keeps the
    // active profile.
    alertWindowManager->showAlertWindow (
        unsavedTitle (activeName),
        "Would you like to save the current changes made to '" + activeName + "' before switching to '" + clickedName +
            "' ?",
        {{"SAVE", true}, {"SAVE TO A NEW PROFILE", !isListFull()}, {"DON'T SAVE", true}, {"CANCEL", true}},
        juce::MessageBoxIconType::NoIcon, getTopLevelComponent(),
        [panel, previouslyActive, clickedKey] (int result, juce::String)
        {
            if (panel == nullptr)
                return;

            switch (result)
            {
                case 1:
                    // The animation starts at once, before the device confirms the save.
                    if (previouslyActive != nullptr)
                        previouslyActive->startSaveAnimation();

                    // The switch waits for the save: switching first would lose the edits.
                    panel->runProfileOperation (saveProfileCommand, 0,
                                                [panel, clickedKey] (bool saved)
                                                {
                                                    // Without confirmation (a time-out, or no watcher)
                                                    // there is no switch, and the active profile keeps
                                                    // its edits.
                                                    if (panel != nullptr && saved)
                                                        panel->selectKey (clickedKey);
                                                });
                    break;

                case 2:
                    // Cancelling the name passes no cancel handler, so nothing happens and the
                    // active profile stays.
                    panel->showNamingDialog (
                        [panel, clickedKey] (const juce::String& name)
                        {
                            if (panel == nullptr)
                                return;

                            panel->runProfileOperation (saveToNewProfileCommand, name,
                                                        [panel, clickedKey] (bool saved)
                                                        {
                                                            if (panel != nullptr && saved)
                                                                panel->selectKey (clickedKey);
                                                        });
                        });
                    break;

                case 3:
                    // Switches at once; the edited mark follows the model's unsaved-changes flag.
                    panel->selectKey (clickedKey);
                    break;

                default:
                    break;
            }
        });
}

void ProfilesPanel::showNamingDialog (std::function<void (const juce::String&)> onSave, std::function<void()> onCancel)
{
    juce::Component::SafePointer<ProfilesPanel> panel (this);
    // The name field starts with the default name. Result 1 passes the uppercased name, or the
    // default, to `onSave`; any other result calls `onCancel` if it was given.
    alertWindowManager->showAlertWindow (
        "SAVE NEW PROFILE", {}, {{"SAVE PROFILE", true}, {"CANCEL", true}}, juce::MessageBoxIconType::NoIcon,
        getTopLevelComponent(),
        [panel, onSave, onCancel] (int result, juce::String typed)
        {
            if (panel == nullptr)
                return;

            if (result == 1)
                onSave (nameOrDefault (typed));
            else if (onCancel)
                onCancel();
        },
        defaultProfileName);
}

void ProfilesPanel::createProfile()
{
    juce::Component::SafePointer<ProfilesPanel> panel (this);
    // The name is asked first; the question about unsaved edits comes only afterwards, and only
    // when the active profile is edited.
    showNamingDialog (
        [panel] (const juce::String& name)
        {
            if (panel == nullptr)
                return;

            if (panel->activeProfile != nullptr && panel->activeProfile->getEditedState())
                panel->showCreateDialog (name);
            else
                panel->sendCommand (newProfileCommand, name);
        });
}

void ProfilesPanel::showCreateDialog (const juce::String& name)
{
    // Needs an active profile; createProfile's callback checks that it exists and is edited.
    const auto activeName = activeProfile->getProfileName();
    juce::Component::SafePointer<ProfilesPanel> panel (this);
    juce::Component::SafePointer<ProfileComponent> previouslyActive (activeProfile);

    alertWindowManager->showAlertWindow (
        unsavedTitle (activeName),
        "Would you like to save the current changes made to '" + activeName + "' before creating '" + name + "'?",
        {{"SAVE", true}, {"DON'T SAVE", true}, {"CANCEL", true}}, juce::MessageBoxIconType::NoIcon,
        getTopLevelComponent(),
        [panel, previouslyActive, name] (int result, juce::String)
        {
            if (panel == nullptr)
                return;

            // Result 1 saves and then creates, result 2 creates without saving, and any other
            // result does nothing.
            if (result == 1)
            {
                if (previouslyActive != nullptr)
                    previouslyActive->startSaveAnimation();

                // The new profile is made from the device's current settings, so it waits for the save.
                panel->runProfileOperation (saveProfileCommand, 0,
                                            [panel, name] (bool saved)
                                            {
                                                // If the save is not confirmed, no profile is
                                                // created.
                                                if (panel != nullptr && saved)
                                                    panel->sendCommand (newProfileCommand, name);
                                            });
            }
            else if (result == 2)
            {
                panel->sendCommand (newProfileCommand, name);
            }
        });
}

void ProfilesPanel::handleAppClosureRequest()
{
    // Quits at once when there is nothing to save or no alert manager to ask with.
    if (activeProfile == nullptr || !activeProfile->getEditedState() || alertWindowManager == nullptr)
    {
        juce::JUCEApplicationBase::quit();
        return;
    }

    showQuitDialog();
}

void ProfilesPanel::showQuitDialog()
{
    juce::Component::SafePointer<ProfilesPanel> panel (this);
    // The command must be out before the link closes, so the quit waits for the device's report
    // (or the time-out).
    const auto quitAfter = [panel] (int commandId, const juce::var& argument)
    {
        // The quit runs whether or not the command was confirmed, so a time-out (10000 ms by
        // default) still ends the app; if the panel is gone, neither the command nor the quit
        // happens.
        if (panel != nullptr)
            panel->runProfileOperation (commandId, argument, [] (bool) { juce::JUCEApplicationBase::quit(); });
    };

    alertWindowManager->showAlertWindow (
        "PROFILE SETTINGS",
        "It appears you have made changes to your current Profile. Before closing the VEXA App would you like to "
        "save your changes to the exisiting profile or would you like to create a new profile?",
        {{"SAVE CHANGES", true},
         {"SAVE TO A NEW PROFILE", !isListFull()},
         {"QUIT WITHOUT SAVING", true},
         {"CANCEL", true}},
        juce::MessageBoxIconType::NoIcon, getTopLevelComponent(),
        [panel, quitAfter] (int result, juce::String)
        {
            if (panel == nullptr)
                return;

            switch (result)
            {
                case 1:
                    quitAfter (saveProfileCommand, 0);
                    break;

                case 2:
                    panel->showNamingDialog (
                        [panel, quitAfter] (const juce::String& name)
                        {
                            if (panel == nullptr)
                                return;

                            // The quit follows only after a name is given; cancelling the name
                            // keeps the app open.
                            quitAfter (saveToNewProfileCommand, name);
                        });
                    break;

                case 3:
                    // Quits at once, without sending any command.
                    juce::JUCEApplicationBase::quit();
                    break;

                // Cancel, or any other result, keeps the app open.
                default:
                    break;
            }
        });
}
