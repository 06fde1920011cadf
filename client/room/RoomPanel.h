#pragma once

#include "OutputWaveIndicator.h"
#include "OutputWaveManager.h"
#include "RoomOutputButton.h"
#include "lookandfeel/VexStyles.h"
#include "meters/MeterClient.h"
#include "meters/MeterGroupDescription.h"
#include "values/ValueModelService.h"
#include "widgets/AccessibleTextButton.h"
#include "widgets/CachedDrawing.h"
#include "widgets/ParameterIconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The room view: one round button per speaker output, placed where the speaker stands around
    the listener and coloured by its speaker group, a wave over each showing signal, the SOLO and
    MUTE buttons that clear every solo and mute, and the SETUP button that opens the setup panel.
    While the setup panel is shown the buttons choose the output it edits. */
class RoomPanel : public juce::GroupComponent
{
public:
    /** The UI-state tree of the main window (invalid elsewhere: never written then), whether the
        "ROOM" heading and the SETUP button show, and the margins of the speaker grid in pixels
        (0 or less: chosen from the panel's size). */
    RoomPanel (juce::ValueTree uiState, bool showHeading, int horizontalMargin, int topMargin);
    ~RoomPanel() override;

    /** Called on every device update with State > Outputs: one button per child whose
        "outputId" (or, without one, "index") is 1 to 16, in tree order. */
    void setModel (const juce::ValueTree& outputs, std::shared_ptr<shared::ValueModelService> service);

    /** Builds one wave per meter of the group, fed by the client; the meters tree is not read. */
    void setMeters (juce::ValueTree& meters, shared::MeterGroupDescription& group, long long& nodeUid, int& deviceKey,
                    shared::MeterClient& client);

    /** Switches the buttons between mute/solo and output selection (setup panel shown). */
    void setupPanelVisiblityChange (bool setupPanelVisible);
    bool getSetupPanelVisibilityState() const noexcept { return setupMode; }

    /** The UI-state tree the view keeps its output selection in (invalid when it was given none). */
    juce::ValueTree getUiState() const { return uiState; }

    /** The bounds of output button n (0-based, in tree order) in the panel and its cell of the
        grid table; false when there is no button n. */
    bool getSpeakerButtonBoundsAndPosition (int n, juce::Rectangle<int>& bounds, juce::Point<int>& cell);

    void unmuteAllButtons();
    void unsoloAllButtons();
    /** Marks the outputs silenced by a solo and shows the clear buttons that have work. */
    void updateRoomButtonsSoloState();
    void updateButtonsColourScheme();
    void createAndBindComponents();
    static void setUpButtonStyle (juce::TextButton&, VEX::ButtonStyle, juce::Colour);

    const std::vector<std::unique_ptr<RoomOutputButton>>& getOutputButtons() const noexcept { return outputButtons; }
    const std::vector<std::unique_ptr<OutputWaveIndicator>>& getWaveIndicators() const noexcept
    {
        return waveIndicators;
    }
    OutputWaveManager* getWaveManager() const noexcept { return waveManager.get(); }
    ParameterIconButton& getClearSoloButton() noexcept { return clearSoloButton; }
    ParameterIconButton& getClearMuteButton() noexcept { return clearMuteButton; }
    int getButtonSize() const noexcept { return buttonSize; }
    /** Where the listener head is drawn: the laid-out cell at column line 3, row line 4. */
    juce::Rectangle<int> getListenerSpotBounds() const;

    void lookAndFeelChanged() override;
    void colourChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Called with (output index, group index) when an output becomes the selected one. */
    std::function<void (int, int)> onOutputSelected;

    /** The grid cell (column 0 to 4 from the left, row 0 to 6 from the front) of each speaker, by
        outputId − 1: L, R, C, SUB, LS, RS, LRS, RRS, LW, RW, LTF, RTF, LTM, RTM, LTR, RTR. */
    static const std::vector<juce::Point<int>> _btnColumnRowIndex;

    /** The caption strip under every output button. */
    static constexpr int captionHeight = 12;

    /** The row of the clear buttons, below the speakers' grid: the buttons' height, their
        distance from the room's bottom edge and the least gap above them to the speakers'
        captions. */
    static constexpr int clearButtonHeight = 32, clearRowInset = 10, clearRowGap = 8;

private:
    void selectOutput (RoomOutputButton&, int index, int group);
    void writeUiState (const juce::Identifier&, const juce::var&);
    void paintBackground (juce::Graphics&);
    void updateWaveRingColour();
    void layOutClearButtons();

    CachedDrawing background;
    juce::Grid grid;
    int buttonSize = 60;
    int rowCount = 0; ///< the grid's rows, the listener spot's included
    int horizontalMargin, topMargin;
    std::vector<std::unique_ptr<OutputWaveIndicator>> waveIndicators;
    std::unique_ptr<OutputWaveManager> waveManager;
    juce::ValueTree outputs;
    std::shared_ptr<shared::ValueModelService> valueModels;
    std::vector<std::unique_ptr<RoomOutputButton>> outputButtons;

public:
    /** Opens and closes the setup panel; the main component sets its click handler. */
    AccessibleTextButton setupButton;

private:
    bool setupMode = false;
    shared::MeterClient* meterClient = nullptr;
    juce::ValueTree uiState;
    ParameterIconButton clearSoloButton, clearMuteButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoomPanel)
};
