#pragma once

#include "InputControlsComponent.h"
#include "StripSourceControlComponent.h"
#include "meters/MixerWindowMeterComponent.h"
#include "values/ValueModelService.h"
#include "widgets/ParameterSlider.h"
#include "widgets/ParameterTextButton.h"

#include <memory>
#include <vector>

/** The common part of the mixer's channel strips: name label, pans, solo and mute, meters, fader,
    and for analogue inputs the source and input controls, which a strip shows and hides either at
    once or in two animated stages. The controls write their parameters without undo; the strip
    itself writes nothing. Message thread. */
class ChannelStripComponentBuilder : public juce::Component, private juce::Timer
{
public:
    /** The height of the input band at the bottom while the input controls are shown, and the
        space below the meters and fader with the controls shown and hidden. */
    static constexpr int inputBandHeight = 130;
    static constexpr int shownBottomMargin = 13;
    static constexpr int hiddenBottomMargin = 86;
    static constexpr int stageMs = 400;
    static constexpr int stageTimerMs = 430;

    ChannelStripComponentBuilder();
    ~ChannelStripComponentBuilder() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Binds the pan or pans: a `param` node for a mono strip, the pair for a stereo strip. */
    virtual void setPan (juce::ValueTree&, std::shared_ptr<shared::ValueModelService>) = 0;
    virtual void setMeters() = 0;
    /** The number of input positions, which is also the strip's width in half slots. */
    virtual int getNumSlots() const = 0;

    void reset();
    void setChannelColourLine (int index);
    void setLabel (const juce::String&);
    void setFaders (juce::ValueTree& param, std::shared_ptr<shared::ValueModelService>);
    void setSolo (juce::ValueTree& param, std::shared_ptr<shared::ValueModelService>);
    void setMute (juce::ValueTree& param, std::shared_ptr<shared::ValueModelService>);
    void createAndAddInputControls (juce::ValueTree& inputChannel, std::shared_ptr<shared::ValueModelService>,
                                    int position);

    /** Ignored while a show or hide sequence runs, or when nothing changes. */
    void setInputControlsVisibility (bool visible, bool animate);
    bool getInputControlsVisibility() const noexcept { return inputControlsVisible; }
    void startAnimationTask();

    /** -1 while idle; 0 or 1 while a show or hide sequence runs. */
    int getAnimationPhase() const noexcept { return animationPhase; }
    bool isAnimating() const { return animator.isAnimating(); }
    bool hasColourLine() const noexcept { return colourLineSet; }
    juce::Colour getColourLineColour() const noexcept { return colourLineColour; }

    const std::vector<std::unique_ptr<MixerWindowMeterComponent>>& getMeters() const noexcept { return meters; }
    ParameterSlider* getFader() const noexcept { return fader.get(); }
    const std::vector<std::unique_ptr<ParameterSlider>>& getPans() const noexcept { return pans; }
    ParameterTextButton* getSoloButton() const noexcept { return soloButton.get(); }
    ParameterTextButton* getMuteButton() const noexcept { return muteButton.get(); }
    const juce::Label& getLabel() const noexcept { return label; }
    const std::vector<std::unique_ptr<InputControlsComponent>>& getInputControls() const noexcept
    {
        return inputControls;
    }
    const std::vector<std::unique_ptr<StripSourceControlComponent>>& getSourceControls() const noexcept
    {
        return sourceControls;
    }

protected:
    /** The vertical bands of a strip's layout; x and width are the whole strip's. */
    struct Bands
    {
        juce::Rectangle<int> label, source, pan, soloMute, metersAndFader;
    };

    /** Cuts the strip into its bands and places the label and the source controls. */
    Bands layOutBands();

    /** Places the pans in cells of equal share across the band, each a square of the band's height. */
    void layOutPans (juce::Rectangle<int> band);

    /** Places solo and mute as squares centred in two cells of the given inner area of the band. */
    void layOutSoloAndMute (juce::Rectangle<int> band, int innerX, int innerWidth);

    /** A pan knob: "L" and "R" as its scale texts, no text box, the arc drawn from the top. */
    static std::unique_ptr<ParameterSlider>
    makePanKnob (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService>, const juce::String& title);

    /** A mixer meter with that name and index. */
    static std::unique_ptr<MixerWindowMeterComponent> makeMeter (const juce::String& name, int index);

    /** The meters and the fader, for animating them together. */
    std::vector<juce::Component*> getMetersAndFader() const;

    std::vector<std::unique_ptr<MixerWindowMeterComponent>> meters;
    std::unique_ptr<ParameterSlider> fader;
    std::vector<std::unique_ptr<ParameterSlider>> pans;

private:
    void timerCallback() override;
    std::unique_ptr<ParameterTextButton> makeButton (const juce::String& text, const juce::String& title,
                                                     juce::ValueTree& param,
                                                     std::shared_ptr<shared::ValueModelService>);
    void deriveColourLine();
    /** The input controls side by side in the input band, each at most `cellWidth` wide. */
    void placeInputControls (int cellWidth);
    juce::Rectangle<int> getInputBand() const;
    void animateHeights (int bottomMargin);

    std::unique_ptr<ParameterTextButton> soloButton, muteButton;
    juce::Label label;
    std::vector<std::unique_ptr<InputControlsComponent>> inputControls;
    std::vector<std::unique_ptr<StripSourceControlComponent>> sourceControls;
    bool colourLineSet = false;
    juce::Colour colourLineColour{0x00000000u};
    juce::ColourGradient gradient{
        juce::Colour (0x00000000u), 0.0f, 0.0f, juce::Colour (0x00000000u), 0.0f, 50.0f, false};
    bool inputControlsVisible = false;
    int animationPhase = -1;
    juce::ComponentAnimator animator;
    int colourLineIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelStripComponentBuilder)
};
