#pragma once

#include "model/OutputIds.h"
#include "parameters/PropertyListener.h"
#include "values/ValueModelService.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RoomPanel;

/** One speaker button of the room view, whose text is the output's name. Not drawn yet: it
    paints the panel placeholder, mirrors its output's Mute and Solo params, and tells screen
    readers what it is through its own handler. */
class RoomOutputButton : public juce::Button
{
public:
    RoomOutputButton (RoomPanel* panel, const shared::OutputIds::OUTPUT_GROUPS& group, int outputId,
                      const juce::String& name);
    ~RoomOutputButton() override;

    /** Mirrors the param's value as the muted (soloed) state, now and at every change. */
    void setMuteParameter (juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service);
    void setSoloParameter (juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service);

    /** Whether the room view selects outputs (its setup panel is shown). */
    bool getIsSetupPanelVisible() const;

    /** Whether this is the selected output in setup mode (the button's toggle state). */
    bool getSelectedState() const { return getToggleState(); }

    bool getMutedState() const noexcept { return muted; }
    bool getSoloedState() const noexcept { return soloed; }
    shared::OutputIds::OUTPUT_GROUPS getGroupId() const noexcept { return group; }
    int getOutputId() const noexcept { return outputId; }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    using juce::Button::clicked;
    void clicked() override;

private:
    juce::Component::SafePointer<RoomPanel> panel;
    shared::OutputIds::OUTPUT_GROUPS group;
    int outputId;
    bool muted = false, soloed = false;
    std::unique_ptr<shared::PropertyListener> muteListener, soloListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoomOutputButton)
};
