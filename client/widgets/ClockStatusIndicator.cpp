/*
 * Paints a filled ellipse across its bounds, coloured by an integer status from a parameter tree's
 * value property: 2 shows lockedColour, and any other value shows unlockedColour.
 */
#include "ClockStatusIndicator.h"

#include "ParameterNode.h"
#include "model/IDs.h"

ClockStatusIndicator::ClockStatusIndicator (const juce::String& name)
    : juce::Component (name)
{
}

ClockStatusIndicator::~ClockStatusIndicator() = default;

void ClockStatusIndicator::setParameter (const juce::ValueTree& param, std::shared_ptr<shared::ValueModelService>)
{
    // Each call replaces the listener, so only the latest parameter is followed. A value that does
    // not convert to an int counts as 0, which shows unlocked.
    valueListener = std::make_unique<shared::PropertyListener> (
        param, shared::IDs::value,
        [this] (const juce::var& value) { valueChangeRequest (ParameterNode::toInt (value).value_or (0)); }, true);
}

void ClockStatusIndicator::valueChangeRequest (int newStatus)
{
    status = newStatus;
    repaint();
}

void ClockStatusIndicator::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (status == 2 ? lockedColour : unlockedColour));
    g.fillEllipse (getLocalBounds().toFloat());
}
