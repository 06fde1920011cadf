/*
 * Builds one mixer column from a channel pair tree. It adds the strips made by
 * ChannelStripDirector, puts the stereo-link button on top and hands the strips the pair's input
 * channels and meter levels. A listener on the link value rebuilds the strips with a slide. The
 * replaced strips sit in retiredStrips until the timer or the next rebuild deletes them. The
 * accessibility handler reports the slot as offscreen but still focusable, and scrolls the
 * viewport to the slot on focus.
 */
#include "ChannelSlot.h"

#include "ChannelStripDirector.h"
#include "lookandfeel/ColourContrast.h"
#include "lookandfeel/VexPalette.h"
#include "meters/MeterLevels.h"
#include "model/IDs.h"
#include "model/ValueTreeHelpers.h"

namespace IDs = shared::IDs;

// The viewport is looked up when the handler is created; if there is none, the focus action does
// nothing.
AlwaysVisibleAccessibilityHandler::AlwaysVisibleAccessibilityHandler (juce::Component& slot)
    : juce::AccessibilityHandler (slot, juce::AccessibilityRole::group,
                                  makeActions (slot, slot.findParentComponentOfClass<juce::Viewport>()))
    , viewport (slot.findParentComponentOfClass<juce::Viewport>())
{
}

juce::AccessibilityActions AlwaysVisibleAccessibilityHandler::makeActions (juce::Component& slot,
                                                                           juce::Viewport* viewport)
{
    juce::Component::SafePointer<juce::Component> slotPointer (&slot);
    juce::Component::SafePointer<juce::Viewport> viewportPointer (viewport);

    return juce::AccessibilityActions().addAction (
        juce::AccessibilityActionType::focus,
        [slotPointer, viewportPointer]
        {
            if (slotPointer == nullptr || viewportPointer == nullptr)
                return;

            auto* viewed = viewportPointer->getViewedComponent();

            if (viewed == nullptr)
                return;

            const auto centre =
                viewed->getLocalPoint (slotPointer.getComponent(), slotPointer->getLocalBounds().getCentre());
            // Scrolls horizontally only, so that the slot's centre is in the middle: a slot
            // centred at x = 900 in a 400 px viewport gives a view position of 700.
            viewportPointer->setViewPosition (centre.x - viewportPointer->getWidth() / 2, 0);
        });
}

juce::AccessibleState AlwaysVisibleAccessibilityHandler::getCurrentState() const
{
    return juce::AccessibilityHandler::getCurrentState().withAccessibleOffscreen();
}

ChannelSlot::ChannelSlot()
{
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    stereoLinkButton.setTitle ("Stereo Link");
    stereoLinkButton.getProperties().set ("style", 2);
    lookAndFeelChanged();
}

ChannelSlot::ChannelSlot (juce::ValueTree& pair, const juce::ValueTree& inputs,
                          std::shared_ptr<shared::ValueModelService> service, int mixIndex)
    : ChannelSlot()
{
    // Stored before setModel, because updateInputSources, reached through it, passes this service
    // to the strips.
    valueModelService = service;
    // The first Channel child gives the left channel's index. Inputs with that index and the next
    // are collected and missing ones are skipped, so 0 to 2 trees result.
    const int first = (int) pair.getChildWithName (IDs::Channel).getProperty (IDs::index, 0);

    for (const int index : {first, first + 1})
        if (auto channel = inputs.getChildWithProperty (IDs::index, index); channel.isValid())
            inputChannels.push_back (channel);

    setModel (pair, std::move (service), mixIndex);
}

ChannelSlot::~ChannelSlot()
{
    // Stops the timer and drops the link listener first, so that neither calls back into a slot
    // being destroyed.
    stopTimer();
    stereoLinkListener.reset();
    animator.cancelAllAnimations (false);
}

void ChannelSlot::setModel (juce::ValueTree& pair, std::shared_ptr<shared::ValueModelService> service, int mixIndex)
{
    if (pair.hasProperty (IDs::ChannelName))
        setTitle (pair[IDs::ChannelName].toString());

    auto link = shared::ValueTreeHelpers::getChildOfTypeAndProperty (pair, IDs::param, IDs::name, IDs::stereoLink);

    if (link.isValid())
    {
        stereoLinkButton.setParameter (link, service, "STEREO", "MONO");
        // The pair lives in the device tree, which outlives the slot's listener.
        stereoLinkListener = std::make_unique<shared::PropertyListener> (
            link, IDs::value,
            [this, pairTree = pair, service, mixIndex] (const juce::var&) mutable
            { resetChannelStrip (pairTree, service, mixIndex, true); },
            true);
    }

    groupIndex = pair.getProperty (IDs::groupIndex, -1);
    resetChannelStrip (pair, service, mixIndex, false);
}

void ChannelSlot::resetChannelStrip (juce::ValueTree& pair, std::shared_ptr<shared::ValueModelService> service,
                                     int mixIndex, bool animate)
{
    if (!animate)
    {
        // Removing all children also removes the stereo-link button, so it is added back after the
        // strips to stay on top.
        removeAllChildren();
        strips = ChannelStripDirector::makeChannelStrip (pair, service, mixIndex);

        for (auto& strip : strips)
            addAndMakeVisible (*strip);

        addAndMakeVisible (stereoLinkButton);
        updateInputSources();
        resized();
        return;
    }

    // A retired set still sliding from an earlier change is deleted at once, so at most one set is
    // retired at a time.
    deleteRetiredStrips();

    for (auto& strip : strips)
        retiredStrips.push_back (std::move (strip));

    strips = ChannelStripDirector::makeChannelStrip (pair, service, mixIndex);
    updateInputSources();

    for (auto& strip : strips)
    {
        strip->setInputControlsVisibility (inputControlsVisible, false);
        addAndMakeVisible (*strip);
    }

    // resized gives the new strips their final places before slide moves them; the button is
    // raised above both sets afterwards.
    resized();
    slide();
    addAndMakeVisible (stereoLinkButton);
    stereoLinkButton.toFront (false);
    // Deletes the retired strips 30 ms after the 700 ms slide ends.
    startTimer (retireMs);
}

void ChannelSlot::slide()
{
    auto animate = [this] (juce::Component& component, juce::Rectangle<int> target)
    { animator.animateComponent (&component, target, 1.0f, slideMs, false, 0.0, 0.0); };

    if (retiredStrips.size() == 1)
    {
        // Stereo became mono: the new strips come in from outside both edges over the old one.
        const int half = juce::jmin (getWidth(), proportionOfWidth (0.5f));
        auto cells = getLocalBounds();

        for (size_t i = 0; i < strips.size(); ++i)
        {
            auto& strip = *strips[i];
            strip.toFront (false);
            // Strip 0 starts half a slot to the left and strip 1 at the right edge: in a 200 px
            // slot they start at -100 and 200 and end at 0 and 100.
            strip.setBounds (i == 0 ? -half : getWidth(), 0, half, getHeight());
            animate (strip, cells.removeFromLeft (juce::jmin (cells.getWidth(), proportionOfWidth (0.5f))));
        }
    }
    else if (retiredStrips.size() == 2)
    {
        // Mono became stereo: the old strips slide out to both sides, uncovering the new one.
        for (auto& strip : strips)
            strip->toBack();

        const auto left = retiredStrips[0]->getBounds();
        const auto right = retiredStrips[1]->getBounds();
        // Each moves out by its own width; the timer deletes them afterwards.
        animate (*retiredStrips[0], left.translated (-left.getWidth(), 0));
        animate (*retiredStrips[1], right.translated (right.getWidth(), 0));
    }
}

void ChannelSlot::deleteRetiredStrips()
{
    while (!retiredStrips.empty())
    {
        // Cancels the animation first, so that the animator holds no pointer to a deleted
        // component.
        animator.cancelAnimation (retiredStrips.back().get(), false);
        retiredStrips.pop_back();
    }
}

void ChannelSlot::timerCallback()
{
    stopTimer();
    deleteRetiredStrips();
}

void ChannelSlot::updateInputSources()
{
    // k runs over inputChannels across all strips, so two one-slot strips get channel 0 and
    // channel 1, and a two-slot strip takes both.
    size_t k = 0;

    for (auto& strip : strips)
        for (int position = 0; position < strip->getNumSlots() && k < inputChannels.size(); ++position, ++k)
            strip->createAndAddInputControls (inputChannels[k], valueModelService, position);
}

void ChannelSlot::setMeterValue (const juce::var& left, const juce::var& right)
{
    bool first = true;

    // Only the first meter across all strips gets left. A two-meter strip gets left then right;
    // two one-meter strips get left on the first and right on the second.
    for (auto& strip : strips)
    {
        for (auto& meter : strip->getMeters())
        {
            meter->setTargetLevel (MeterLevels::rawToDecibels (first ? left : right));
            first = false;
        }
    }
}

void ChannelSlot::setInputControlsVisibility (bool visible, bool animate)
{
    if (visible == inputControlsVisible)
        return;

    inputControlsVisible = visible;

    for (auto& strip : strips)
        strip->setInputControlsVisibility (visible, animate);
}

void ChannelSlot::lookAndFeelChanged()
{
    const auto colour = findColour (VEX::channelSlotButtonColourId);
    stereoLinkButton.setColour (juce::TextButton::buttonColourId, colour);
    stereoLinkButton.setColour (juce::TextButton::buttonOnColourId, colour);
    // Light text, or the theme's darkest where the button colour is too light for it to read.
    const auto light = juce::Colour (0xFFF1F1F1u);
    const auto text =
        ColourContrast::ratio (light, colour) >= ColourContrast::ratio (VEX::black, colour) ? light : VEX::black;
    stereoLinkButton.setColour (juce::TextButton::textColourOffId, text);
    stereoLinkButton.setColour (juce::TextButton::textColourOnId, text);
}

void ChannelSlot::resized()
{
    auto area = getLocalBounds();

    // Each strip takes half the slot's width per slot: in a 200 px slot, one-slot strips get 100
    // px each and a two-slot strip gets all 200 px.
    for (auto& strip : strips)
        strip->setBounds (area.removeFromLeft (
            juce::jmin (area.getWidth(), proportionOfWidth ((float) strip->getNumSlots() * 0.5f))));

    const int p = proportionOfWidth (0.38f);
    // Fixed at y 279 and 32 px high, inset by 38% of the width on both sides: a 200 px slot gives
    // x = 76 and a width of 48.
    stereoLinkButton.setBounds (p, 279, juce::jmax (getWidth() - 2 * p, 0), 32);
}

std::unique_ptr<juce::AccessibilityHandler> ChannelSlot::createAccessibilityHandler()
{
    return std::make_unique<AlwaysVisibleAccessibilityHandler> (*this);
}
