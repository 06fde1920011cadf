/*
 * Turns the Outputs tree into a list of speakers, each a name plus a grid cell found from its
 * outputId in a table of 16 entries. Each speaker is painted as a dot with its name, in square
 * cells of cellSize pixels, offset by the margins. The SETUP button is shown only with the
 * heading. The setup-panel flag is only stored, for RoomOutputButton to read through
 * getSetupPanelVisibilityState. Meters are only logged.
 */
#include "RoomPanel.h"

#include "PanelPlaceholder.h"
#include "lookandfeel/VexStyles.h"
#include "model/IDs.h"

// The table is indexed by outputId − 1, and each point is (column, row); outputId 4, for example,
// gives column 2, row 1.
const std::vector<juce::Point<int>> RoomPanel::_btnColumnRowIndex{{0, 0}, {4, 0}, {2, 0}, {2, 1}, {0, 4}, {4, 4},
                                                                  {0, 6}, {4, 6}, {0, 2}, {4, 2}, {1, 1}, {3, 1},
                                                                  {1, 3}, {3, 3}, {1, 5}, {3, 5}};

RoomPanel::RoomPanel (juce::ValueTree uiStateTree, bool showHeading, int horizontal, int top)
    : juce::GroupComponent ("RoomPanel", showHeading ? "ROOM" : "")
    , setupButton ("SETUP")
    , uiState (std::move (uiStateTree))
    , horizontalMargin (horizontal)
    , topMargin (top)
{
    setupButton.setButtonText ("SETUP");
    setupButton.setTitle ("Setup");
    setupButton.getProperties().set ("style", (int) VEX::ButtonStyle::pill);
    setupButton.accessibleToggle = true;
    addChildComponent (setupButton);
    // It was added hidden, so it shows only when the heading does.
    setupButton.setVisible (showHeading);
}

RoomPanel::~RoomPanel() = default;

void RoomPanel::setModel (const juce::ValueTree& outputs, std::shared_ptr<shared::ValueModelService>)
{
    namespace IDs = shared::IDs;
    // Each call rebuilds the list from the current tree, so outputs that are gone disappear.
    speakers.clear();

    for (const auto& child : outputs)
    {
        // outputId falls back to the index property. A child with index 3 and no outputId takes
        // cell {2, 0}.
        const auto outputId = (int) child.getProperty (IDs::outputId, child.getProperty (IDs::index));

        // Ids outside 1 to 16 are skipped, including the 0 that a missing or non-numeric value
        // casts to. So speaker n need not be output n + 1.
        if (outputId >= 1 && outputId <= (int) _btnColumnRowIndex.size())
            speakers.push_back ({child[IDs::name].toString(), _btnColumnRowIndex[(size_t) outputId - 1]});
    }

    PanelPlaceholder::log ("RoomPanel::setModel",
                           PanelPlaceholder::describe (outputs) + " " + juce::String ((int) speakers.size()));
    repaint();
}

void RoomPanel::setMeters (juce::ValueTree& meters, shared::MeterGroupDescription& group, long long& nodeUid,
                           int& deviceKey, shared::MeterClient&)
{
    // Only logs; nothing is subscribed.
    PanelPlaceholder::log ("RoomPanel::setMeters", PanelPlaceholder::describe (meters) + " " +
                                                       juce::String (group.key) + " " + juce::String (nodeUid) + " " +
                                                       juce::String (deviceKey));
}

void RoomPanel::setupPanelVisiblityChange (bool visible)
{
    setupPanelVisible = visible;
    PanelPlaceholder::log ("RoomPanel::setupPanelVisiblityChange", visible ? "true" : "false");
}

bool RoomPanel::getSpeakerButtonBoundsAndPosition (int n, juce::Rectangle<int>& bounds, juce::Point<int>& cell)
{
    // n is a position in the speakers list, not an outputId.
    if (n < 0 || n >= (int) speakers.size())
        return false;

    cell = speakers[(size_t) n].cell;
    bounds = getCellBounds (cell);
    return true;
}

juce::Rectangle<int> RoomPanel::getCellBounds (juce::Point<int> cell) const
{
    // A margin of zero or less is derived: the left margin is 5% of the width, but at least 55
    // pixels (a width of 1400 gives 70). The top margin is 13% of the height, also at least 55 (a
    // height of 500 gives 65).
    const auto m = horizontalMargin > 0 ? horizontalMargin : juce::jmax (55, (int) (0.05 * getWidth()));
    const auto t = topMargin > 0 ? topMargin : juce::jmax (55, (int) (0.13 * getHeight()));
    // With both margins at 55, cell {4, 6} lies at x 55 + 240 = 295 and y 55 + 360 = 415, 60
    // pixels square.
    return {m + cell.x * cellSize, t + cell.y * cellSize, cellSize, cellSize};
}

void RoomPanel::paint (juce::Graphics& g)
{
    PanelPlaceholder::paint (g, *this, getText());
    const auto dotColour = findColour (juce::Label::textColourId);

    for (const auto& speaker : speakers)
    {
        const auto area = getCellBounds (speaker.cell);
        g.setColour (dotColour);
        // A 16-pixel dot, centred across the cell, 12 pixels below its top; the name takes a
        // 16-pixel strip starting 32 pixels down.
        g.fillEllipse (area.withSizeKeepingCentre (16, 16).withY (area.getY() + 12).toFloat());
        g.setFont (juce::Font (12.0f));
        g.drawText (speaker.name, area.withTop (area.getY() + 32).withHeight (16), juce::Justification::centred);
    }
}

void RoomPanel::resized()
{
    // Placed 20 pixels in from the right edge; its bounds are set even while it is hidden.
    setupButton.setBounds (getWidth() - 120, 8, 100, 32);
}
