#include "SetupPanel.h"

#include "PanelPlaceholder.h"

SetupPanel::SetupPanel (juce::ValueTree& uiStateTree, ComponentCommandManager* manager)
    : juce::Component ("SETUP")
    , uiState (uiStateTree)
    , eqPanel (false, true, manager, false)
{
    addAndMakeVisible (eqPanel);
}

SetupPanel::~SetupPanel() = default;

void SetupPanel::setModel (const juce::ValueTree& state, std::shared_ptr<shared::ValueModelService>, CopiedState*)
{
    PanelPlaceholder::log ("SetupPanel::setModel", PanelPlaceholder::describe (state));
}

void SetupPanel::setHidden (bool shouldBeHidden)
{
    PanelPlaceholder::log ("SetupPanel::setHidden", shouldBeHidden ? "true" : "false");

    if (shouldBeHidden == hidden)
        return;

    hidden = shouldBeHidden;
    eqPanel.setHidden (hidden);
}

void SetupPanel::paint (juce::Graphics& g)
{
    PanelPlaceholder::paint (g, *this, {});
    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (juce::Font (16.0f));
    g.drawText ("SPEAKER SETUP", getLocalBounds().removeFromTop (headingHeight), juce::Justification::centred);
}

void SetupPanel::resized()
{
    eqPanel.setBounds (getLocalBounds().withTrimmedTop (headingHeight).reduced (8));
}
