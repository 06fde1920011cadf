/*
 * Implements the client command target. getAllCommands lists the ids it answers for,
 * getCommandInfo fills each command's name, key and enabled state from a static table and the
 * actions, and perform forwards each invocation to its action. The command manager reaches all
 * three through the ApplicationCommandTarget interface, so they must agree on which ids are
 * handled.
 */
#include "ClientCommands.h"

#include "WindowIDs.h"

ClientCommands::ClientCommands (Actions actionsToUse)
    : actions (std::move (actionsToUse))
{
}

void ClientCommands::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    // Showing the EQ window (4) is not registered: the output panels open it directly.
    commands.addArray ({showMeteringWindow, showMixerWindow, importSoundIdProfile, importVexaProfile,
                        exportVexaProfileCommand, installStreamDeckPlugin, checkForFirmwareUpdate, showAboutBox,
                        exitApplication});
}

void ClientCommands::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    // One table row per command this target can describe; a zero key means no default keypress.
    struct Row
    {
        juce::CommandID id;
        const char* name;
        const char* description;
        const char* category;
        juce::juce_wchar key;
    };

    // The table still holds showEqWindow although it is not registered, so a query for that id
    // gets a name, a key and an enabled state.
    static const Row rows[] = {
        {showMeteringWindow, "Show Metering Window", "Show Advanced Metering Window.", "Gui", 'm'},
        {showMixerWindow, "Show Mixer Window", "Show Mixer Window.", "Gui", 'x'},
        {showAboutBox, "About VEXA", "Show About VEXA Window.", "Gui", 0},
        {showEqWindow, "Show EQ Window", "Show EQ Window.", "Gui", 'e'},
        {importSoundIdProfile, "Import SoundID Reference Profile", "Import SoundID Reference Profile.", "Gui", 0},
        {importVexaProfile, "Import VEXA Profile", "Import VEXA Profile.", "Gui", 0},
        {exportVexaProfileCommand, "Export VEXA Profile", "Export the currently active VEXA Profile.", "Gui", 0},
        {installStreamDeckPlugin, "Install Stream Deck Plugin", "Install Stream Deck Plugin", "Utility", 0},
        {checkForFirmwareUpdate, "Check for Firmware Update", "Check for Firmware Update", "Utility", 0},
        {exitApplication, "Exit", "Exit.", "Gui", 0},
    };

    // A linear search is enough for ten rows; an id not in the table leaves result untouched.
    const auto* row = std::find_if (std::begin (rows), std::end (rows),
                                    [commandID] (const Row& candidate) { return candidate.id == commandID; });

    if (row == std::end (rows))
        return;

    // The name and description pass through TRANS for translation, the category does not, and the
    // flags argument 0 sets no command flags.
    result.setInfo (TRANS (row->name), TRANS (row->description), row->category, 0);

    // Each key gets shift plus command, so 'm' becomes shift-command-M (shift-ctrl-M where command
    // maps to ctrl).
    if (row->key != 0)
        result.addDefaultKeypress (row->key, juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier);

    switch (commandID)
    {
        case showMeteringWindow:
            // A window that already holds the focus greys out its own show command.
            result.setActive (!actions.isWindowFocused (Window::IDs::MeteringWindow));
            break;
        case showMixerWindow:
            // The mixer command also needs a mixer to show.
            result.setActive (actions.hasMixer() && !actions.isWindowFocused (Window::IDs::MixerWindow));
            break;
        case showEqWindow:
            result.setActive (!actions.isWindowFocused (Window::IDs::EqWindow));
            break;
        case installStreamDeckPlugin:
            result.setActive (actions.isStreamDeckInstalled());
            break;
        default:
            result.setActive (true);
            break;
    }
}

bool ClientCommands::perform (const InvocationInfo& info)
{
    // A handled id returns true; false reports it unhandled, and since getNextCommandTarget
    // returns null, the chain ends here.
    switch (info.commandID)
    {
        case showMeteringWindow:
            actions.showWindow (Window::IDs::MeteringWindow);
            return true;
        case showMixerWindow:
            actions.showWindow (Window::IDs::MixerWindow);
            return true;
        case showAboutBox:
            actions.showAbout();
            return true;
        case showEqWindow:
            actions.showWindow (Window::IDs::EqWindow);
            return true;
        case importSoundIdProfile:
            actions.importSoundIdProfile();
            return true;
        case importVexaProfile:
            actions.importVexaProfile();
            return true;
        case exportVexaProfileCommand:
            actions.exportVexaProfile();
            return true;
        case installStreamDeckPlugin:
            actions.installStreamDeckPlugin();
            return true;
        case checkForFirmwareUpdate:
            actions.checkForFirmwareUpdate();
            return true;
        case exitApplication:
            actions.quit();
            return true;
        default:
            return false;
    }
}
