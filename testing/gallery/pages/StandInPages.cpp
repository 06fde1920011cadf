// The placeholders of the output panels (the room view, the master and monitor sections and the
// profiles panel have pages of their own), as the client shell places them until each gets its
// own drawing.

#include "GalleryGrid.h"
#include "GalleryPage.h"
#include "panels/EqPanel.h"
#include "panels/GroupsPanel.h"
#include "panels/SetupPanel.h"

namespace corvane::gallery
{
namespace
{
/** The page, with what the panels need to live: the command map of the EQ editors. It is
    declared before the grid, so it outlives the panels. */
class StandInsPage : public juce::Component
{
public:
    StandInsPage()
    {
        grid.add (std::make_unique<GroupsPanel>(), "GroupsPanel");

        grid.add (std::make_unique<SetupPanel> (uiState, &commands), "SetupPanel with its EqPanel");
        grid.add (std::make_unique<EqPanel> (true, false, &windowCommands, true), "EqPanel");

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
