#pragma once

#include "meters/MeterClient.h"
#include "meters/MeterGroupDescription.h"
#include "values/ValueModelService.h"
#include "widgets/AccessibleTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** The room view: one speaker per output of the device, placed where the speaker stands around
    the listener, with the SETUP button that opens the setup panel. */
class RoomPanel : public juce::GroupComponent
{
public:
    /** The UI-state tree of the main window (invalid elsewhere), whether the "ROOM" heading and
        the SETUP button show, and the margins of the speaker grid in pixels (0 or less: chosen
        from the panel's size). */
    RoomPanel (juce::ValueTree uiState, bool showHeading, int horizontalMargin, int topMargin);
    ~RoomPanel() override;

    /** Called on every device update with State > Outputs: one speaker per child whose
        "outputId" is 1 to 16, in tree order. */
    void setModel (const juce::ValueTree& outputs, std::shared_ptr<shared::ValueModelService> service);

    /** Subscribes the speakers' signal display to a meter group of the device. */
    void setMeters (juce::ValueTree& meters, shared::MeterGroupDescription& group, long long& nodeUid, int& deviceKey,
                    shared::MeterClient& client);

    /** Switches the speakers between mute/solo and output selection (setup panel shown). */
    void setupPanelVisiblityChange (bool setupPanelVisible);

    /** Whether the speakers select outputs (setup panel shown). */
    bool getSetupPanelVisibilityState() const noexcept { return setupPanelVisible; }

    /** The bounds of speaker n (0-based, in tree order) in the panel and its cell of the grid
        table; false when there is no speaker n. */
    bool getSpeakerButtonBoundsAndPosition (int n, juce::Rectangle<int>& bounds, juce::Point<int>& cell);

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Called with (output index, group index) when an output becomes the selected one. */
    std::function<void (int, int)> onOutputSelected;

    /** Opens and closes the setup panel; the main component sets its click handler. */
    AccessibleTextButton setupButton;

    /** The grid cell (column 0 to 4 from the left, row 0 to 6 from the front) of each speaker, by
        outputId − 1: L, R, C, SUB, LS, RS, LRS, RRS, LW, RW, LTF, RTF, LTM, RTM, LTR, RTR. */
    static const std::vector<juce::Point<int>> _btnColumnRowIndex;

private:
    struct Speaker
    {
        juce::String name;
        juce::Point<int> cell;
    };

    juce::Rectangle<int> getCellBounds (juce::Point<int> cell) const;

    static constexpr int cellSize = 60;

    juce::ValueTree uiState;
    int horizontalMargin, topMargin;
    std::vector<Speaker> speakers;
    bool setupPanelVisible = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoomPanel)
};
