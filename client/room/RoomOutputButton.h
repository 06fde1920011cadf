#pragma once

#include "model/OutputIds.h"
#include "parameters/PropertyListener.h"
#include "values/ValueModelService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class OutputWaveIndicator;
class RoomPanel;

/** One speaker of the room view, whose text is the output's name: a plain click mutes it, a
    shift-click solos it, an alt-click on a muted (soloed) output clears every mute (solo), and
    with the setup panel shown a click selects it instead. Mirrors its output's Mute and Solo params
    and shows them, with the selection, through one state code the look-and-feel draws. */
class RoomOutputButton : public juce::TextButton
{
public:
    /** The combined state the look-and-feel draws. */
    enum ButtonState : int
    {
        normal = 0,
        soloed = 1,
        muted = 2,
        selected = 3,
        selectedMuted = 4,
        selectedSoloed = 5
    };

    /** An output that is both muted and soloed shows as muted while unselected and as soloed
        while selected. */
    static ButtonState getButtonStateFromProperties (bool selected, bool muted, bool soloed) noexcept;

    /** Codes 1 and 5. */
    static bool isSoloedState (ButtonState) noexcept;
    /** Codes 2 and 4. */
    static bool isMutedState (ButtonState) noexcept;

    RoomOutputButton (RoomPanel* panel, const shared::OutputIds::OUTPUT_GROUPS& group, int outputId,
                      const juce::String& name);
    ~RoomOutputButton() override;

    /** Mirrors the param's value as the muted (soloed) state, now and at every change. */
    void setMuteParameter (juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service);
    void setSoloParameter (juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service);

    void updateMutedState (bool);
    void updateSoloState (bool);

    /** Writes the opposite of the mirror into the param (no undo); the listener brings it back. */
    void toggleMutedState();
    void toggleSoloedState();

    /** Selects or deselects this output; hides the base class's call so the state code follows. */
    void setToggleState (bool shouldBeOn, juce::NotificationType);

    void setRoomButtonState (const ButtonState&);
    ButtonState getRoomButtonState() const noexcept { return state; }
    shared::OutputIds::OUTPUT_GROUPS getGroupId() const noexcept { return group; }
    int getOutputId() const noexcept { return outputId; }
    bool getIsSetupPanelVisible() const noexcept { return setupMode; }
    bool getMutedState() const noexcept { return isMuted; }
    bool getSoloedState() const noexcept { return isSoloed; }
    bool getSelectedState() const noexcept { return isSelected; }

    /** The selection halo: shown for the selected output while the setup panel is. */
    bool shouldPaintHalo() const noexcept { return setupMode && isSelected; }

    /** Where a speaker's parts lie in a button of this size (its local coordinates): the disc
        above the caption strip, the smaller disc a soloed speaker shows inside its ring, and the
        outer bounds of the selection halo. */
    struct Geometry
    {
        juce::Rectangle<float> disc, soloDisc, halo;
    };

    static Geometry getGeometry (int width, int height) noexcept;

    /** The circle, in this button's coordinates, within which its wave shows: the disc, or the
        smaller disc of a soloed speaker; empty for a muted speaker, which plays nothing. */
    juce::Rectangle<float> getWaveWindow() const noexcept;

    void updateSetupPanelVisibility (bool);

    /** The wave drawn over this button (not owned); it takes the colour that reads on the
        group's disc, or the ring's colour while dimmed, and shows only within the wave window. */
    void setIndicator (OutputWaveIndicator*);
    OutputWaveIndicator* getIndicator() const noexcept { return indicator; }

    /** Set by the room view: some output is soloed and this one is not. */
    bool mutedBySolo = false;

    /** Sets `mutedBySolo`, and its wave to run inside the bare ring that shows it. */
    void setMutedBySolo (bool);

    /** Dimmed by another's solo, neither muted nor soloed itself: a bare ring. */
    bool isDimmed() const noexcept;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    using juce::TextButton::clicked;
    void clicked (const juce::ModifierKeys&) override;
    void moved() override;
    void resized() override;

private:
    void recomputeState();
    void updateIndicator();

    ButtonState state = normal;
    shared::OutputIds::OUTPUT_GROUPS group;
    int outputId;
    bool isMuted = false, isSoloed = false, isSelected = false;
    bool setupMode = false;
    OutputWaveIndicator* indicator = nullptr;
    RoomPanel* panel;
    std::unique_ptr<shared::PropertyListener> muteListener, soloListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoomOutputButton)
};
