// The placeholders of the output panels (the room view and the master and monitor sections have
// pages of their own) and the profile overwrite dialogue, as the client shell places them until each gets its own
// drawing.

#include "GalleryGrid.h"
#include "GalleryPage.h"
#include "model/IDs.h"
#include "panels/EqPanel.h"
#include "panels/ProfileOverwriteDialogueComponent.h"
#include "panels/ProfilesPanel.h"

namespace corvane::gallery
{
namespace
{
namespace IDs = shared::IDs;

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

/** The page, with what the panels need to live: the command map of the EQ editor. It is
    declared before the grid, so it outlives the panels. */
class StandInsPage : public juce::Component
{
public:
    StandInsPage()
    {
        grid.add (std::make_unique<ProfilesPanel> (juce::ValueTree()), "ProfilesPanel");

        grid.add (std::make_unique<EqPanel> (true, false, &windowCommands, true), "EqPanel");
        grid.add (std::make_unique<ProfileOverwriteDialogueComponent> (createProfiles(), nullptr, "Studio B"),
                  "ProfileOverwriteDialogueComponent");

        addAndMakeVisible (grid);
        setSize (grid.getWidth(), grid.getHeight());
    }

private:
    ComponentCommandManager windowCommands;
    GalleryGrid grid{2, 480, 600};
};

const GalleryPageRegistration standIns ("stand-ins", [] { return std::make_unique<StandInsPage>(); });
} // namespace
} // namespace corvane::gallery
