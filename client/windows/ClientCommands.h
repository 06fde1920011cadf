#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The client-wide commands: their table (names, descriptions, categories and keys), when each
    is enabled, and what each does, through the actions it is given. The window manager, the last
    target of the command chain, hands its command target calls to it. Message thread. */
class ClientCommands : public juce::ApplicationCommandTarget
{
public:
    /** The client's command ids; 5 to 7 are declared by panels inside windows. */
    enum CommandIDs
    {
        showMeteringWindow = 1,
        showMixerWindow = 2,
        showAboutBox = 3,
        showEqWindow = 4,
        nextEqBand = 5,
        previousEqBand = 6,
        toggleChannelInputControls = 7,
        importSoundIdProfile = 8,
        importVexaProfile = 9,
        exportVexaProfileCommand = 10,
        installStreamDeckPlugin = 11,
        checkForFirmwareUpdate = 12,
        exitApplication = 13
    };

    /** What the commands ask about and do; every one must be set. */
    struct Actions
    {
        /** Whether the window is open, visible and holds the keyboard focus. */
        std::function<bool (const juce::Identifier&)> isWindowFocused;
        std::function<bool()> hasMixer;
        std::function<bool()> isStreamDeckInstalled;

        std::function<void (const juce::Identifier&)> showWindow;
        std::function<void()> showAbout;
        std::function<void()> importSoundIdProfile;
        std::function<void()> importVexaProfile;
        std::function<void()> exportVexaProfile;
        std::function<void()> installStreamDeckPlugin;
        std::function<void()> checkForFirmwareUpdate;
        std::function<void()> quit;
    };

    explicit ClientCommands (Actions actions);

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

private:
    Actions actions;

    JUCE_DECLARE_NON_COPYABLE (ClientCommands)
};
