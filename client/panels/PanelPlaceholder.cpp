/*
 * Provides a placeholder face and a call log for panels that are not drawn yet. paint fills and
 * outlines the component and centres a heading; describe and log format the lines written through
 * juce::Logger.
 */
#include "PanelPlaceholder.h"

#include "lookandfeel/VexPalette.h"

void PanelPlaceholder::paint (juce::Graphics& g, const juce::Component& component, const juce::String& heading)
{
    const auto bounds = component.getLocalBounds();
    g.fillAll (component.findColour (VEX::panelBackgroundColourId));
    g.setColour (component.findColour (VEX::outlineColourId));
    g.drawRect (bounds, 1);
    g.setColour (component.findColour (juce::Label::textColourId));
    g.setFont (juce::Font (16.0f));
    // The heading is inset 4 pixels and fitted onto at most two lines.
    g.drawFittedText (heading, bounds.reduced (4), juce::Justification::centred, 2);
}

juce::String PanelPlaceholder::describe (const juce::ValueTree& tree)
{
    // An invalid tree is logged as "invalid" instead of an empty type name.
    return tree.isValid() ? tree.getType().toString() : juce::String ("invalid");
}

void PanelPlaceholder::log (const juce::String& caller, const juce::String& arguments)
{
    // With empty arguments, only the caller is written, with no trailing space.
    juce::Logger::writeToLog (arguments.isEmpty() ? caller : caller + " " + arguments);
}
