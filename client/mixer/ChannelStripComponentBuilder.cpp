/*
 * Assembles one mixer strip: reset clears it, then setters add the label, the fader, the solo and
 * mute buttons and one input and one source control per channel. Layout cuts fixed-height bands
 * from the top, and the meters and fader take the rest above a bottom margin. Showing or hiding
 * the input controls happens either at once or in two timer-driven stages tracked by
 * animationPhase. One stage moves the meters and fader and the other fades the controls, in
 * opposite order for showing and hiding. The top colour line and gradient follow colourLineIndex
 * and the theme.
 */
#include "ChannelStripComponentBuilder.h"

#include "StripColourSchemes.h"
#include "lookandfeel/VexPalette.h"

namespace
{
void animateTo (juce::ComponentAnimator& animator, juce::Component& component, juce::Rectangle<int> bounds, float alpha)
{
    // Every strip animation lasts stageMs and ends at the given alpha: 0 fades out, 1 fades in or
    // keeps visible.
    animator.animateComponent (&component, bounds, alpha, ChannelStripComponentBuilder::stageMs, false, 0.0, 0.0);
}
} // namespace

ChannelStripComponentBuilder::ChannelStripComponentBuilder()
{
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    reset();
}

ChannelStripComponentBuilder::~ChannelStripComponentBuilder()
{
    stopTimer();
    animator.cancelAllAnimations (false);
}

void ChannelStripComponentBuilder::reset()
{
    removeAllChildren();
    meters.clear();
    fader.reset();
    pans.clear();
    soloButton.reset();
    muteButton.reset();
    label.setColour (juce::Label::textColourId, findColour (VEX::mixerLabelTextColourId));
    label.setText ({}, juce::dontSendNotification);
    label.setFont (juce::Font (26.0f).withTypefaceStyle ("Bold").withExtraKerningFactor (0.1f));
}

void ChannelStripComponentBuilder::setChannelColourLine (int index)
{
    colourLineIndex = index;
    deriveColourLine();
    repaint();
}

void ChannelStripComponentBuilder::deriveColourLine()
{
    // Indexes 2 and 1 pick their own colours; any other index, including a negative one, falls
    // back to the DAW colour.
    const int id = colourLineIndex == 2   ? VEX::channelOptColourId
                   : colourLineIndex == 1 ? VEX::channelMicColourId
                                          : VEX::channelDawColourId;
    colourLineSet = true;
    colourLineColour = findColour (id);
    gradient.clearColours();
    // Rebuilt on each theme change so that it follows the new line colour.
    gradient.addColour (0.0, colourLineColour.withAlpha (0.25f));
    gradient.addColour (1.0, juce::Colour (0x00000000u));
}

void ChannelStripComponentBuilder::setLabel (const juce::String& text)
{
    setTitle (text);
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (label);
}

void ChannelStripComponentBuilder::setFaders (juce::ValueTree& param,
                                              std::shared_ptr<shared::ValueModelService> service)
{
    fader = std::make_unique<ParameterSlider> (juce::Slider::LinearBarVertical, juce::Slider::NoTextBox);
    // The look-and-feel draws the thumb of a fader in the palette's thumb colour, so the strip's
    // thumb colour goes there too.
    for (const int id : {(int) juce::Slider::thumbColourId, (int) VEX::verticalSliderThumbColourId})
        fader->setColour (id, juce::Colour (0xFFC5C5C5u));
    fader->setParameter (param, std::move (service), nullptr);
    fader->setTitle ("Fader");
    addAndMakeVisible (*fader);
}

std::unique_ptr<ParameterTextButton>
ChannelStripComponentBuilder::makeButton (const juce::String& text, const juce::String& title, juce::ValueTree& param,
                                          std::shared_ptr<shared::ValueModelService> service)
{
    auto button = std::make_unique<ParameterTextButton> (text, param, std::move (service), text, text);
    button->getProperties().set ("style", 2);
    // Coloured as soon as it is made; lookAndFeelChanged recolours it after theme switches.
    StripColourSchemes::updateButtonsColourScheme (*button);
    button->setTitle (title);
    addAndMakeVisible (*button);
    return button;
}

void ChannelStripComponentBuilder::setSolo (juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service)
{
    soloButton = makeButton ("S", "Solo", param, std::move (service));
}

void ChannelStripComponentBuilder::setMute (juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service)
{
    muteButton = makeButton ("M", "Mute", param, std::move (service));
}

void ChannelStripComponentBuilder::createAndAddInputControls (juce::ValueTree& inputChannel,
                                                              std::shared_ptr<shared::ValueModelService> service,
                                                              int position)
{
    auto controls = std::make_unique<InputControlsComponent> (inputChannel, service);
    auto sources = std::make_unique<StripSourceControlComponent> (inputChannel, service);

    // Only a two-slot strip prefixes titles, so that its Left and Right controls can be told
    // apart.
    if (getNumSlots() == 2)
    {
        const juce::String prefix = position == 0 ? "Left " : "Right ";
        controls->setTitlePrefix (prefix);
        sources->setTitlePrefix (prefix);
    }

    addAndMakeVisible (*controls);
    addAndMakeVisible (*sources);
    inputControls.push_back (std::move (controls));
    sourceControls.push_back (std::move (sources));
}

juce::Rectangle<int> ChannelStripComponentBuilder::getInputBand() const
{
    return getLocalBounds().removeFromBottom (juce::jmin (getHeight(), inputBandHeight));
}

void ChannelStripComponentBuilder::placeInputControls (int cellWidth)
{
    auto band = getInputBand();

    for (auto& controls : inputControls)
        controls->setBounds (band.removeFromLeft (juce::jmin (band.getWidth(), cellWidth)));
}

std::unique_ptr<ParameterSlider> ChannelStripComponentBuilder::makePanKnob (
    const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService> service, const juce::String& title)
{
    auto pan = std::make_unique<ParameterSlider>();
    pan->setParameter (param, std::move (service), nullptr);
    pan->overrideMinMaxNames ("L", "R");
    pan->setTextBoxStyle (juce::Slider::NoTextBox, true, 1, 1);
    pan->getProperties().set ("mode", 1);
    pan->setTitle (title);
    return pan;
}

std::unique_ptr<MixerWindowMeterComponent> ChannelStripComponentBuilder::makeMeter (const juce::String& name, int index)
{
    return std::make_unique<MixerWindowMeterComponent> (shared::MeterDescription (name), index, false);
}

std::vector<juce::Component*> ChannelStripComponentBuilder::getMetersAndFader() const
{
    std::vector<juce::Component*> result;

    for (auto& meter : meters)
        result.push_back (meter.get());

    if (fader != nullptr)
        result.push_back (fader.get());

    return result;
}

void ChannelStripComponentBuilder::setInputControlsVisibility (bool visible, bool animate)
{
    // Requests that arrive while a staged animation runs are dropped, and the stored visibility
    // stays as it was.
    if (visible == inputControlsVisible || animationPhase != -1)
        return;

    inputControlsVisible = visible;

    if (animate)
    {
        startAnimationTask();
        return;
    }

    // Hidden controls are made invisible too, so that they take no clicks meant for the fader.
    for (auto& controls : inputControls)
    {
        controls->setAlpha (visible ? 1.0f : 0.0f);
        controls->setVisible (visible);
    }

    if (!visible)
        return;

    // Splits the width evenly: a 160 px strip with two controls gives 80 px cells.
    if (!inputControls.empty())
        placeInputControls (getWidth() / (int) inputControls.size());

    // Lifts each meter and the fader so that its bottom meets the top of the input band, keeping
    // its height.
    const int bandTop = getInputBand().getY();

    for (auto* component : getMetersAndFader())
        component->setTopLeftPosition (component->getX(), bandTop - component->getHeight());
}

void ChannelStripComponentBuilder::animateHeights (int bottomMargin)
{
    for (auto* component : getMetersAndFader())
    {
        const auto bounds = component->getBounds();
        // Stretches each component down to bottomMargin above the strip's bottom, keeping its top:
        // with a 600 px strip, y = 330 and a margin of 20, the height becomes 250. It never goes
        // below 0.
        animateTo (animator, *component, bounds.withHeight (juce::jmax (getHeight() - bounds.getY() - bottomMargin, 0)),
                   1.0f);
    }
}

void ChannelStripComponentBuilder::startAnimationTask()
{
    // Showing starts in phase 0 by shrinking the meters and fader clear of the band; hiding starts
    // in phase 1 by fading the controls out in place.
    animationPhase = inputControlsVisible ? 0 : 1;

    if (inputControlsVisible)
        animateHeights (inputBandHeight + shownBottomMargin);
    else
        for (auto& controls : inputControls)
            animateTo (animator, *controls, controls->getBounds(), 0.0f);

    startTimer (stageTimerMs);
}

void ChannelStripComponentBuilder::timerCallback()
{
    // Applied at every tick: while hiding, the faded controls become invisible; while showing,
    // they become visible before they fade in.
    for (auto& controls : inputControls)
        controls->setVisible (inputControlsVisible);

    // Second stage of hiding: with the controls gone, the meters and fader grow down to the hidden
    // margin.
    if (animationPhase == 1 && !inputControlsVisible)
    {
        animationPhase = 0;
        animateHeights (hiddenBottomMargin);
        return;
    }

    // Second stage of showing: the controls are placed in the freed band at alpha 0 and faded in.
    // With no controls this stage is skipped.
    if (animationPhase == 0 && inputControlsVisible && !inputControls.empty())
    {
        animationPhase = 1;
        placeInputControls (getWidth() / (int) inputControls.size());

        for (auto& controls : inputControls)
        {
            controls->setAlpha (0.0f);
            animateTo (animator, *controls, controls->getBounds(), 1.0f);
        }

        return;
    }

    // Reached on the tick after the last stage; it ends the task, so new visibility requests are
    // accepted again.
    animationPhase = -1;
    stopTimer();
}

void ChannelStripComponentBuilder::lookAndFeelChanged()
{
    deriveColourLine();

    for (auto* button : {soloButton.get(), muteButton.get()})
        if (button != nullptr)
            StripColourSchemes::updateButtonsColourScheme (*button);

    label.setColour (juce::Label::textColourId, findColour (VEX::mixerLabelTextColourId));
    repaint();
}

void ChannelStripComponentBuilder::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    g.fillAll (findColour (VEX::mixerBackgroundColourId));
    g.setGradientFill (gradient);
    g.fillAll();
    g.setColour (colourLineColour);
    g.fillRect (0, 0, getWidth(), juce::jmin (getHeight(), 5));

    g.setColour (findColour (VEX::mixerLineColourId));

    // The divider under the label is drawn only while this strip holds the label, because reset
    // detaches it.
    if (label.isVisible() && label.getParentComponent() == this)
    {
        const auto bottom = (float) label.getBottom();
        g.drawLine (0.5f, bottom, width - 0.5f, bottom, 0.5f);
    }

    g.drawLine (0.5f, 0.5f, 0.5f, height - 0.5f, 0.5f);
    g.drawLine (20.0f, 295.5f, width - 20.0f, 295.5f, 0.5f);
}

ChannelStripComponentBuilder::Bands ChannelStripComponentBuilder::layOutBands()
{
    auto area = getLocalBounds();

    if (inputControlsVisible)
        area.removeFromBottom (juce::jmin (area.getHeight(), inputBandHeight));

    Bands bands;
    // Fixed bands from the top: 80 for the label, 47 for the sources, a 22 gap, 110 for the pans,
    // a 68 gap, 51 for solo and mute and a 30 gap, 408 px in all. removeFromTop clamps each band
    // to what is left.
    bands.label = area.removeFromTop (80);
    bands.source = area.removeFromTop (47);
    area.removeFromTop (22);
    bands.pan = area.removeFromTop (110);
    area.removeFromTop (68);
    bands.soloMute = area.removeFromTop (51);
    area.removeFromTop (30);
    const int margin = inputControlsVisible ? shownBottomMargin : hiddenBottomMargin;
    // The meters and fader take the rest minus the margin: a 600 px strip with hidden controls
    // leaves 192 px, less hiddenBottomMargin.
    bands.metersAndFader = area.removeFromTop (juce::jmax (area.getHeight() - margin, 0));

    label.setBounds (bands.label);

    if (!sourceControls.empty())
    {
        auto source = bands.source;
        const int cell = getWidth() / (int) sourceControls.size();

        for (auto& controls : sourceControls)
            controls->setBounds (source.removeFromLeft (juce::jmin (source.getWidth(), cell)));
    }

    return bands;
}

void ChannelStripComponentBuilder::layOutPans (juce::Rectangle<int> band)
{
    if (pans.empty())
        return;

    // Each pan is a square as tall as the band, centred in an equal share of the width.
    const int cell = proportionOfWidth (1.0f / (float) pans.size());
    const int side = band.getHeight();

    for (auto& pan : pans)
    {
        const auto cellArea = band.removeFromLeft (juce::jmin (band.getWidth(), cell));
        pan->setBounds (cellArea.getX() + (cellArea.getWidth() - side) / 2, cellArea.getY(), side, side);
    }
}

void ChannelStripComponentBuilder::layOutSoloAndMute (juce::Rectangle<int> band, int innerX, int innerWidth)
{
    // The buttons are squares 4 px shorter than the band, set 2 px down, and shrunk to their cell
    // width when the strip is narrow.
    const int side = juce::jmax (band.getHeight() - 4, 0);
    // Solo takes the left half of the inner width and mute takes the rest, so an odd width gives
    // mute the extra pixel: 41 splits into 20 and 21.
    const int soloCell = (int) (0.5 * innerWidth);
    const int cells[] = {soloCell, innerWidth - soloCell};
    const int lefts[] = {innerX, innerX + soloCell};
    ParameterTextButton* buttons[] = {soloButton.get(), muteButton.get()};

    for (int i = 0; i < 2; ++i)
    {
        if (buttons[i] == nullptr)
            continue;

        const int square = juce::jmin (cells[i], side);
        buttons[i]->setBounds (lefts[i] + (cells[i] - square) / 2, band.getY() + 2, square, square);
    }
}

void ChannelStripComponentBuilder::resized()
{
    // A resize during a staged animation stops the running animation and snaps the controls' alpha
    // to the target. The timer keeps running, so any remaining stage still follows.
    if (animationPhase != -1)
    {
        animator.cancelAllAnimations (false);

        for (auto& controls : inputControls)
            controls->setAlpha (inputControlsVisible ? 1.0f : 0.0f);

        return;
    }

    if (inputControlsVisible && !inputControls.empty())
        placeInputControls (proportionOfWidth (1.0f / (float) inputControls.size()));
}
