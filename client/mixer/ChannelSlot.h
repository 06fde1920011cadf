#pragma once

#include "ChannelStripComponentBuilder.h"
#include "parameters/PropertyListener.h"
#include "values/ValueModelService.h"
#include "widgets/ParameterTextButton.h"

#include <memory>
#include <vector>

/** Keeps a slot reachable by a screen reader while it is scrolled out of view; its focus action
    scrolls the nearest viewport so that the slot comes to the middle of the view. */
class AlwaysVisibleAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    explicit AlwaysVisibleAccessibilityHandler (juce::Component& slot);

    juce::AccessibleState getCurrentState() const override;

private:
    static juce::AccessibilityActions makeActions (juce::Component& slot, juce::Viewport* viewport);

    juce::Viewport* viewport = nullptr;
};

/** The mixer column of one input pair: a stereo strip while the pair is linked, one mono strip per
    channel otherwise, with the stereo-link button on top. A change of the link swaps the strips
    with a 700 ms slide; the strips it replaces are deleted 730 ms later, or at once when the link
    changes again. The slot hands the pair's analogue input channels and meter values to its strips
    and writes nothing itself. Message thread. */
class ChannelSlot : public juce::Component, private juce::Timer
{
public:
    static constexpr int slideMs = 700;
    static constexpr int retireMs = 730;

    ChannelSlot();
    ChannelSlot (juce::ValueTree& pair, const juce::ValueTree& inputs,
                 std::shared_ptr<shared::ValueModelService> service, int mixIndex);
    ~ChannelSlot() override;

    void setModel (juce::ValueTree& pair, std::shared_ptr<shared::ValueModelService>, int mixIndex);
    void resetChannelStrip (juce::ValueTree& pair, std::shared_ptr<shared::ValueModelService>, int mixIndex,
                            bool animate);

    int getGroupIndex() const { return groupIndex; }

    /** Hands the input channels to the strips' input positions, left to right. */
    void updateInputSources();

    /** Raw levels (0..65535): the first meter gets left, every later one right. */
    void setMeterValue (const juce::var& left, const juce::var& right);

    void setInputControlsVisibility (bool visible, bool animate);
    bool getInputControlsVisibility() const { return inputControlsVisible; }

    void lookAndFeelChanged() override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    const std::vector<std::unique_ptr<ChannelStripComponentBuilder>>& getStrips() const noexcept { return strips; }
    const std::vector<std::unique_ptr<ChannelStripComponentBuilder>>& getRetiredStrips() const noexcept
    {
        return retiredStrips;
    }
    ParameterTextButton& getStereoLinkButton() noexcept { return stereoLinkButton; }
    const std::vector<juce::ValueTree>& getInputChannels() const noexcept { return inputChannels; }
    bool isSliding() const { return animator.isAnimating(); }

private:
    void timerCallback() override;
    void deleteRetiredStrips();
    void slide();

    std::vector<std::unique_ptr<ChannelStripComponentBuilder>> strips;
    std::vector<std::unique_ptr<ChannelStripComponentBuilder>> retiredStrips;
    juce::ComponentAnimator animator;
    ParameterTextButton stereoLinkButton{"STEREO"};
    std::unique_ptr<shared::PropertyListener> stereoLinkListener;
    bool inputControlsVisible = false;
    int groupIndex = -1;
    std::shared_ptr<shared::ValueModelService> valueModelService;
    std::vector<juce::ValueTree> inputChannels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelSlot)
};
