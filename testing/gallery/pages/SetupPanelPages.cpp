// The setup panel's speaker page with and without a crossover, locked and unlocked; its profile
// page with and without the profile trim; and the speaker-groups panel of the flagship.

#include "GalleryGrid.h"
#include "GalleryPage.h"
#include "app/VexUndoManager.h"
#include "model/IDs.h"
#include "panels/GroupsPanel.h"
#include "panels/SetupPanel.h"
#include "testing/gui/TestDevice.h"
#include "windows/WindowIDs.h"

namespace corvane::gallery
{
namespace
{
namespace IDs = shared::IDs;

void setParam (juce::ValueTree tree, const juce::String& name, const juce::var& value)
{
    test::TestDevice::findParam (tree, name).setProperty (IDs::value, value, nullptr);
}

/** One setup panel on a device of its own. */
class SetupCell : public juce::Component
{
public:
    enum class Look
    {
        speaker,
        noCrossover,
        locked,
        unlocked,
        profile,
        profileTrim
    };

    SetupCell (Look look, ComponentCommandManager& commands)
        : device (look == Look::profileTrim ? test::DeviceTreeBuilder::Model::compact
                                            : test::DeviceTreeBuilder::Model::flagship)
        , panel (uiState, &commands)
    {
        const int output = look == Look::profileTrim ? 1 : 7;
        auto channel = test::TestDevice::findIndexed (device.getSection (IDs::RoomCorrection), IDs::Channel, output);

        if (look == Look::noCrossover)
            for (auto rc : device.getSection (IDs::RoomCorrection))
                if (auto x = test::TestDevice::findParam (rc, IDs::crossover); x.isValid())
                    x.getParent().removeChild (x, nullptr);

        setParam (channel, IDs::coefficientMode, look == Look::locked || look == Look::unlocked);

        auto profiles = device.getSection (IDs::Profiles);
        setParam (test::TestDevice::findIndexed (profiles, IDs::Profile, 0), IDs::ProfileName, "MIX ROOM");

        uiState.setProperty (UI::IDs::OutputGroupSelected, look == Look::profileTrim ? 4 : 1, nullptr);
        uiState.setProperty (UI::IDs::OutputSelected, output, nullptr);
        panel.setModel (device.getState(), device.getService(), nullptr);

        if (look == Look::unlocked)
            panel.getSpeakerSetup().getLockButton().onClick();

        if (look == Look::profile || look == Look::profileTrim)
            panel.showSpeakerPage (false);

        addAndMakeVisible (panel);
    }

    void resized() override { panel.setBounds (getLocalBounds()); }

private:
    test::TestDevice device;
    juce::ValueTree uiState{Window::IDs::MainWindow};
    SetupPanel panel;
};

/** The groups panel on the flagship, with one member of the fronts muted and the heights all
    muted. */
class GroupsCell : public juce::Component
{
public:
    GroupsCell()
    {
        auto outputs = device.getSection (IDs::Outputs);

        for (const int i : {11, 12, 13, 14})
            setParam (test::TestDevice::findIndexed (outputs, IDs::Channel, i), IDs::mute, true);

        setParam (test::TestDevice::findIndexed (outputs, IDs::Channel, 3), IDs::solo, true);
        panel.setModel (device.getSection (IDs::RoomCorrection), outputs, device.getService(), nullptr);
        addAndMakeVisible (panel);
    }

    void resized() override { panel.setBounds (getLocalBounds()); }

private:
    test::TestDevice device;
    GroupsPanel panel;
};

/** The page owns the output histories and the command map the panels ask for; both are declared
    before the grid, so they outlive the panels. */
class SetupPanelPage : public juce::Component
{
public:
    SetupPanelPage()
    {
        using Look = SetupCell::Look;
        grid.add (std::make_unique<SetupCell> (Look::speaker, commands), "speaker page, output 7 (sides)");
        grid.add (std::make_unique<SetupCell> (Look::noCrossover, commands), "no crossover: TRIM and DELAY");
        grid.add (std::make_unique<SetupCell> (Look::locked, commands), "coefficient mode: LOCKED");
        grid.add (std::make_unique<SetupCell> (Look::unlocked, commands), "coefficient mode: UNLOCKED");
        grid.add (std::make_unique<SetupCell> (Look::profile, commands), "profile page, flagship: name only");
        grid.add (std::make_unique<SetupCell> (Look::profileTrim, commands), "profile page, compact: profile trim");
        grid.add (std::make_unique<GroupsCell>(), "speaker groups, flagship");
        addAndMakeVisible (grid);
        setSize (grid.getWidth(), grid.getHeight());
    }

private:
    std::unique_ptr<VexUndoManager> undoManagers{VexUndoManager::getInstance()};
    ComponentCommandManager commands;
    GalleryGrid grid{2, 620, 560};
};

const GalleryPageRegistration setupPanel ("setup panel", [] { return std::make_unique<SetupPanelPage>(); });
} // namespace
} // namespace corvane::gallery
