// The placeholders of the output panels and the profile overwrite dialogue, as the client shell
// places them until each gets its own drawing.

#include "GalleryGrid.h"
#include "GalleryPage.h"
#include "model/IDs.h"
#include "panels/EqPanel.h"
#include "panels/GroupsPanel.h"
#include "panels/MasterPanel.h"
#include "panels/MonitorPanel.h"
#include "panels/ProfileOverwriteDialogueComponent.h"
#include "panels/ProfilesPanel.h"
#include "panels/RoomPanel.h"
#include "panels/SetupPanel.h"

namespace corvane::gallery
{
namespace
{
namespace IDs = shared::IDs;

juce::ValueTree createOutputs()
{
    const juce::StringArray names{"L",  "R",  "C",   "SUB", "LS",  "RS",  "LRS", "RRS",
                                  "LW", "RW", "LTF", "RTF", "LTM", "RTM", "LTR", "RTR"};
    juce::ValueTree outputs (IDs::Outputs);

    for (int i = 0; i < names.size(); ++i)
        outputs.appendChild (juce::ValueTree (IDs::Channel)
                                 .setProperty (IDs::index, i + 1, nullptr)
                                 .setProperty (IDs::outputId, i + 1, nullptr)
                                 .setProperty (IDs::name, names[i], nullptr),
                             nullptr);

    return outputs;
}

juce::ValueTree createProfiles()
{
    juce::ValueTree profiles (IDs::Profiles);
    const char* names[] = {"NEARFIELD", "MIX ROOM", "HOME"};

    for (int i = 0; i < (int) std::size (names); ++i)
    {
        juce::ValueTree slot (IDs::Profile);
        slot.setProperty (IDs::index, i, nullptr);
        slot.appendChild (juce::ValueTree (IDs::param)
                              .setProperty (IDs::name, IDs::ProfileName, nullptr)
                              .setProperty (IDs::value, names[i], nullptr),
                          nullptr);
        slot.appendChild (juce::ValueTree (IDs::param)
                              .setProperty (IDs::name, IDs::ProfileIndex, nullptr)
                              .setProperty (IDs::value, i, nullptr),
                          nullptr);
        profiles.appendChild (slot, nullptr);
    }

    return profiles;
}

/** The page, with what the panels need to live: the command map of the EQ editors. It is
    declared before the grid, so it outlives the panels. */
class StandInsPage : public juce::Component
{
public:
    StandInsPage()
    {
        grid.add (std::make_unique<MasterPanel>(), "MasterPanel");
        grid.add (std::make_unique<MonitorPanel>(), "MonitorPanel");
        grid.add (std::make_unique<GroupsPanel>(), "GroupsPanel");
        grid.add (std::make_unique<ProfilesPanel> (juce::ValueTree()), "ProfilesPanel");

        auto room = std::make_unique<RoomPanel> (juce::ValueTree(), true, -1, -1);
        room->setModel (createOutputs(), nullptr);
        grid.add (std::move (room), "RoomPanel, 16 speakers");

        auto routingRoom = std::make_unique<RoomPanel> (juce::ValueTree(), false, 35, 150);
        routingRoom->setModel (createOutputs(), nullptr);
        grid.add (std::move (routingRoom), "RoomPanel without heading, margins 35, 150");

        grid.add (std::make_unique<SetupPanel> (uiState, &commands), "SetupPanel with its EqPanel");
        grid.add (std::make_unique<EqPanel> (true, false, &windowCommands, true), "EqPanel");
        grid.add (std::make_unique<ProfileOverwriteDialogueComponent> (createProfiles(), nullptr, "Studio B"),
                  "ProfileOverwriteDialogueComponent");

        addAndMakeVisible (grid);
        setSize (grid.getWidth(), grid.getHeight());
    }

private:
    ComponentCommandManager commands, windowCommands;
    juce::ValueTree uiState{"UiState"};
    GalleryGrid grid{2, 480, 600};
};

const GalleryPageRegistration standIns ("stand-ins", [] { return std::make_unique<StandInsPage>(); });
} // namespace
} // namespace corvane::gallery
